// Where the screen is shown and where keys come from. The runtime talks to
// exactly one device; programs and the screen model never see it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/framebuffer.hpp"
#include "core/key.hpp"
#include "core/text_screen.hpp"

namespace symulacje {

// What is on the screen now: the text screen, or the graphics surface while
// it is open.
struct Display {
  const TextScreen& text;
  const Framebuffer& graphics;
  bool graphics_mode;
};

// Any call may end the run by throwing Interrupted or DeviceError
// (devices/device_error.hpp); a device never prints or exits itself.
class Device {
 public:
  virtual ~Device() = default;

  // Bring what the user sees up to date; called before every key read.
  virtual void present(const Display& display) = 0;
  // The next key, waiting for it; nullopt once the input has ended.
  virtual std::optional<Key> read_key() = 0;
  // Whether read_key would return at once (also true at the end of input).
  virtual bool key_ready() = 0;
  // Called often during a long drawing; a live device presents when a frame is due.
  virtual void idle(const Display& /*display*/) {}
  // Text as it reached the screen, in code page 852.
  virtual void text_written(std::string_view /*cp852*/) {}
  // The calendar clock as the run reads it, given the system's: a device
  // that replays a run's input gives that run's readings.
  virtual std::uint32_t clock(std::uint32_t system_seconds) { return system_seconds; }
  // False when no graphics surface can be shown at all.
  virtual bool can_show_graphics() const { return true; }
  // Last call, at exit: leave the user's screen or terminal in order.
  virtual void shutdown(const Display& /*display*/) {}
  // Lets another program have the terminal or the window until take_back:
  // the terminal as it was before this run, the window hidden.
  virtual void hand_over() {}
  // Takes them back after hand_over; the next present draws everything anew.
  virtual void take_back() {}

  // What the user should know that does not stop the run, one line each;
  // the runtime shows it once the screen is the user's again.
  std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }

 protected:
  void notice(std::string text) { notices_.push_back(std::move(text)); }

 private:
  std::vector<std::string> notices_;
};

}  // namespace symulacje
