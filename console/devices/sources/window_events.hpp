// Keys typed into a window (devices/platform/sdl_window.hpp), and the
// window closed, which ends the run as Ctrl-C does.
#pragma once

#include <deque>
#include <functional>

#include "devices/input_source.hpp"
#include "devices/platform/display_watch.hpp"

namespace symulacje {

class SdlWindow;

class WindowEvents final : public InputSource {
 public:
  // `watch` gives the watch that marks calls on the display, or null.
  WindowEvents(SdlWindow& window, std::function<DisplayWatch*()> watch);

  void collect(InputEvents& events) override;
  int descriptor() const override;
  bool waits_itself() const override { return descriptor() < 0; }
  void wait(int timeout_ms) override;

 private:
  SdlWindow& window_;
  std::function<DisplayWatch*()> watch_;
  std::deque<Key> keys_;  // taken while waiting
};

}  // namespace symulacje
