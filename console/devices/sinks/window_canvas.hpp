// The screen in a window (devices/platform/sdl_window.hpp): the text
// screen as the old text mode drew it, blinking and with its cursor, or
// the graphics surface, at the window's pace.
#pragma once

#include <chrono>
#include <functional>

#include "core/screen.hpp"
#include "devices/frame_pace.hpp"
#include "devices/picture/live_picture.hpp"
#include "devices/platform/display_watch.hpp"
#include "devices/screen_sink.hpp"

namespace symulacje {

class SdlWindow;

class WindowCanvas final : public ScreenSink {
 public:
  // `watch` gives the watch that marks calls on the display, or null.
  WindowCanvas(const Screen& screen, SdlWindow& window, std::function<DisplayWatch*()> watch, FramePace pace);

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
  FramePace pace_;
  LivePicture picture_;
};

}  // namespace symulacje
