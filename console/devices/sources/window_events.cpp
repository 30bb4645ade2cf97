/*
 * Delivers a window's keys and its closing to the run. Both wait() and collect() gather into
 * keys_, so keys that came during a wait go out with the next collect().
 */
#include "devices/sources/window_events.hpp"

#include <utility>

#include "devices/platform/sdl_window.hpp"

namespace symulacje {

WindowEvents::WindowEvents(SdlWindow& window, std::function<DisplayWatch*()> watch)
    : window_(window), watch_(std::move(watch)) {}

void WindowEvents::collect(InputEvents& events) {
  {
    // The block ends the mark as soon as pump returns, before events are handed on.
    const DisplayWatch::Inside inside(watch_());
    window_.pump(keys_);
  }
  if (window_.close_requested()) events.interrupt();
  for (const Key& key : keys_) {
    // Keys behind a Ctrl-C are not delivered; the clear below drops them.
    if (key == plain_key(keys::kCtrlC)) {
      events.interrupt();
      break;
    }
    events.key(key);
  }
  keys_.clear();
}

int WindowEvents::descriptor() const { return window_.event_fd(); }

void WindowEvents::wait(int timeout_ms) {
  const DisplayWatch::Inside inside(watch_());
  window_.wait(keys_, timeout_ms);
}

}  // namespace symulacje
