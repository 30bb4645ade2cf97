// The text screen in a terminal (devices/platform/terminal.hpp), drawn with
// colours at its top left, each frame as the cells that changed; a
// terminal too small for it shows the size it needs instead. After the run
// the last screen stays on the terminal's normal screen, unless the run is
// told to leave none.
#pragma once

#include "core/change_log.hpp"
#include "core/screen.hpp"
#include "devices/frame_pace.hpp"
#include "devices/screen_sink.hpp"
#include "devices/sinks/terminal/colours.hpp"
#include "devices/sinks/terminal/screen_renderer.hpp"
#include "devices/sinks/terminal/terminal_charset.hpp"

namespace symulacje {

class Terminal;

// During a long computation the terminal is brought up to date about 30
// times a second, but drawing may take at most one part in 16 of the time:
// a slow terminal is then drawn less often. Nothing is drawn while typed
// keys wait (a pasted or scripted dialogue): a sixel picture is costly,
// and the key wait that finds no key draws.
inline constexpr FramePace kTerminalPace{std::chrono::milliseconds(33), 16, FramePace::When::Never,
                                         FramePace::When::Never};

class TerminalText final : public ScreenSink {
 public:
  // `keep_final_screen`: whether the last screen stays on the terminal's
  // normal screen after the run.
  TerminalText(const Screen& screen, Terminal& terminal, ColourMode mode, TerminalCharset charset,
               bool keep_final_screen = true);
  ~TerminalText() override;

  void show(const Moment& moment) override;
  void redraw() override;
  void take_back() override { redraw(); }
  // The terminal put back, and the last screen on its normal screen when
  // it is to stay there.
  void shutdown() override;

  // What draws the terminal's cells; a half-block picture draws through it too.
  ScreenRenderer& renderer() { return renderer_; }
  // While a picture of the surface shows in the terminal, the text screen
  // stays away from it.
  void stand_aside(bool aside) { aside_ = aside; }

 private:
  void draw();

  const Screen& screen_;
  Terminal& terminal_;
  ScreenRenderer renderer_;
  ChangeLog::Mark mark_;
  FramePace pace_ = kTerminalPace;
  bool keep_final_screen_;
  bool aside_ = false;
  bool surface_was_open_ = false;
  bool message_shown_ = false;
  // What the terminal shows is not the text screen as it last drew it.
  bool stale_ = true;
};

}  // namespace symulacje
