// The graphics surface as a picture in the terminal, while it is open and
// no window shows it: a kitty image, a sixel image or half blocks, as the
// terminal can show them (devices/sinks/terminal/terminal_capabilities.hpp).
// The terminal is asked what it is when the surface first opens.
#pragma once

#include <optional>

#include "core/change_log.hpp"
#include "core/screen.hpp"
#include "devices/screen_sink.hpp"
#include "devices/settings.hpp"
#include "devices/sinks/terminal_text.hpp"

namespace symulacje {

class ChartWindow;
class Terminal;
class TerminalKeys;

class TerminalPictures final : public ScreenSink {
 public:
  // `text` shares the terminal and draws the half blocks; `window` is the
  // window that may show the surface instead.
  TerminalPictures(const Screen& screen, const Settings& settings, Terminal& terminal, TerminalKeys& keys,
                   TerminalText& text, const ChartWindow& window);
  ~TerminalPictures() override;

  void show(const Moment& moment) override;
  void redraw() override { stale_ = true; }
  void hand_over() override;
  void take_back() override { stale_ = true; }
  void shutdown() override;

 private:
  void draw();
  void enter();
  void leave();
  void show_picture();
  // The kind the terminal can show, asking it when it may list sixel.
  PictureKind choose();

  const Screen& screen_;
  Terminal& terminal_;
  TerminalKeys& keys_;
  TerminalText& text_;
  const ChartWindow& window_;
  std::optional<PictureKind> forced_;
  Surroundings surroundings_;
  ChangeLog::Mark mark_;
  FramePace pace_ = kTerminalPace;

  bool showing_ = false;  // the surface is shown here
  std::optional<PictureKind> kind_;
  bool stale_ = true;  // the terminal's screen is of unknown content
  bool kitty_used_ = false;
  // When the terminal was asked for its attributes.
  std::optional<Clock::time_point> asked_;
  bool sixel_asked_ = false;  // by a forced sixel picture, to tell after the run whether it showed
  bool sixel_failed_ = false;
  bool deflate_noted_ = false;
};

}  // namespace symulacje
