// The screen in a window (devices/platform/sdl_window.hpp): the text
// screen as the old text mode drew it, blinking and with its cursor, or
// the graphics surface, at the window's pace.
#pragma once

#include <chrono>
#include <functional>

#include "core/screen.hpp"
#include "devices/picture/live_picture.hpp"
#include "devices/platform/display_watch.hpp"
#include "devices/screen_sink.hpp"

namespace symulacje {

class SdlWindow;

class WindowCanvas final : public ScreenSink {
 public:
  // When frames are shown during a long computation.
  struct Pacing {
    // At most this often.
    std::chrono::microseconds interval{16667};
    // Showing may take at most one part in this many of the time (0: no
    // such limit), so the computation keeps its speed on a slow display.
    int showing_share = 8;
    // A frame is not shown while typed-ahead keys wait to be read.
    bool skip_when_keys_wait = false;
    // A key wait shows frames at this pace too, else at once.
    bool paced_while_waiting = false;
  };

  // `watch` gives the watch that marks calls on the display, or null.
  WindowCanvas(const Screen& screen, SdlWindow& window, std::function<DisplayWatch*()> watch, Pacing pacing);

  void show(const Moment& moment) override;
  std::optional<Clock::time_point> next_change(Clock::time_point now) const override;
  void redraw() override { picture_.forget(); }
  void hand_over() override;
  void take_back() override;
  // The window goes, the display still watched.
  void shutdown() override;

  std::uint64_t repaints() const;

 private:
  void draw(Clock::time_point now);

  const Screen& screen_;
  SdlWindow* window_;  // null once closed
  std::function<DisplayWatch*()> watch_;
  Pacing pacing_;
  LivePicture picture_;
  Clock::time_point next_frame_{};
};

}  // namespace symulacje
