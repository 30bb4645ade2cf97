// Where the screen is shown: the transcript, a terminal's text or its
// pictures, a window, the page's canvas. A sink is made over the run's
// screen model and shows it when asked, taking what changed from its own
// mark in the screen's change log. Any call may throw Interrupted or
// DeviceError (devices/device_error.hpp); a sink never prints or exits.
#pragma once

#include <optional>
#include <string_view>

#include "devices/device_part.hpp"

namespace symulacje {

// Why a sink is asked to show the screen.
struct Moment {
  enum class Why {
    Present,  // before a key is read, and after the screen changed mode: show it now
    Frame,    // during a long computation: show it if the sink's next frame is due
    Wait,     // while waiting for a key: what changes by itself (blinking) is due
  };
  Why why = Why::Present;
  Clock::time_point now{};
  // Keys typed ahead wait to be read: a screen shown now would be replaced
  // before anyone saw it.
  bool keys_waiting = false;
};

class ScreenSink : public virtual DevicePart {
 public:
  // Brings what the sink shows up to date.
  virtual void show(const Moment& moment) = 0;
  // Whether the sink looks at the time at all (frames, blinking): a device
  // of sinks that do not reads no clock.
  virtual bool timed() const { return true; }
  // When the picture next changes by itself (the cursor, blinking text);
  // nullopt when it never does.
  virtual std::optional<Clock::time_point> next_change(Clock::time_point /*now*/) const { return std::nullopt; }
  // Text as it reached the screen, in code page 852.
  virtual void text_written(std::string_view /*cp852*/) {}
  // What the sink showed is no longer known: the next show draws it whole.
  virtual void redraw() {}
  // Another program has the terminal and the window until take_back.
  virtual void hand_over() {}
  virtual void take_back() {}
  // The last call, at exit: leave the user's screen or terminal in order.
  virtual void shutdown() {}
};

}  // namespace symulacje
