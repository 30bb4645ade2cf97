// A device: where the screen is shown and where keys come from, put
// together from input sources and screen sinks (devices/input_source.hpp,
// devices/screen_sink.hpp) over the run's one screen model. The runtime
// talks to exactly one device; programs and the screen model never see it.
// The device waits on all its sources at once, in one loop that also keeps
// every sink's frames and blinking on time.
//
// Any call may end the run by throwing Interrupted or DeviceError
// (devices/device_error.hpp); a device never prints or exits itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/key.hpp"
#include "devices/input_source.hpp"
#include "devices/screen_sink.hpp"

namespace symulacje {

class Device {
 public:
  Device() = default;
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Making a device: `own` keeps a part (a source, a sink, or what several
  // of them stand on) for the device's life, `listen` and `show_on` put it
  // to work, in the order given. Parts go in the reverse order they came.
  template <class Part, class... Args>
  Part& own(Args&&... args) {
    auto part = std::make_unique<Part>(std::forward<Args>(args)...);
    Part& made = *part;
    parts_.push_back(std::move(part));
    return made;
  }
  void listen(InputSource& source) { sources_.push_back(&source); }
  void show_on(ScreenSink& sink) { sinks_.push_back(&sink); }

  // Bring what the user sees up to date; called before every key read.
  void present();
  // The next key, waiting for it; nullopt once the input has ended.
  std::optional<Key> read_key();
  // Whether read_key would return at once (also true at the end of input).
  // Called often during a long computation, it also shows a frame when one
  // is due.
  bool key_ready();
  // Text as it reached the screen, in code page 852.
  void text_written(std::string_view cp852);
  // The calendar clock as the run reads it, given the system's: a source
  // that replays a run's input gives that run's readings.
  std::uint32_t clock(std::uint32_t system_seconds);
  // Last call, at exit: leave the user's screen or terminal in order.
  void shutdown();
  // Lets another program have the terminal or the window until take_back:
  // the terminal as it was before this run, the window hidden.
  void hand_over();
  // Takes them back after hand_over; the next present draws everything anew.
  void take_back();

  // What the user should know that does not stop the run, one line each;
  // the runtime shows it once the screen is the user's again.
  std::vector<std::string> take_notices();

 private:
  template <class T>
  static std::vector<T> reserved() {
    std::vector<T> v;
    v.reserve(8);
    return v;
  }
  // Takes what every source has; an interrupt ends the run here, and a
  // screen no longer known is shown anew.
  void collect(InputEvents::Asked asked = InputEvents::Asked::Wait);
  void show(Moment::Why why, bool keys_waiting = false);
  bool input_ended() const;
  // Sleeps until a source has something or `timeout_ms` passes (-1: no limit).
  void wait(int timeout_ms);
  // Until the nearest thing due: a sink's picture changing by itself, a
  // source's deadline; -1 when nothing is.
  int timeout() const;

  // Room for the parts of any device, so that making one moves nothing.
  std::vector<std::unique_ptr<DevicePart>> parts_ = reserved<std::unique_ptr<DevicePart>>();
  std::vector<InputSource*> sources_ = reserved<InputSource*>();
  std::vector<ScreenSink*> sinks_ = reserved<ScreenSink*>();
  InputEvents events_;
};

}  // namespace symulacje
