// Where keys come from: terminal bytes, piped text, window events, page
// events. A source turns what it reads into keys of the one vocabulary
// (core/key.hpp) and hands them to its device, which waits on all of its
// sources at once. Any call may throw Interrupted or DeviceError
// (devices/device_error.hpp); a source never prints or exits.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/key.hpp"
#include "devices/device_part.hpp"

namespace symulacje {

// What the sources hand the device at a time.
class InputEvents {
 public:
  // Room for a line's worth of keys, so that typing moves nothing.
  InputEvents() { keys_.reserve(kRoom); }

  // Why the device looks: for a key wait (or before one), or to check
  // whether a key is there during a long computation (kbhit).
  enum class Asked { Wait, Check };
  Asked asked() const { return asked_; }
  void asked(Asked why) { asked_ = why; }

  void key(Key key) { keys_.push_back(key); }
  // Keys handed over and not yet taken, the oldest first.
  bool has_keys() const { return next_ < keys_.size(); }
  std::size_t key_count() const { return keys_.size() - next_; }
  Key take_key() {
    const Key key = keys_[next_++];
    // Taken to the last: the room stays for the next ones.
    if (next_ == keys_.size()) {
      keys_.clear();
      next_ = 0;
    }
    return key;
  }
  // The user asked for the end: Ctrl-C, or the window closed.
  void interrupt() { interrupted_ = true; }
  // What the screen shows is no longer known (a resize, a continue after a
  // stop): every sink shows it anew.
  void redraw() { redraw_ = true; }

  bool interrupted() const { return interrupted_; }
  bool take_redraw() { return std::exchange(redraw_, false); }

 private:
  Asked asked_ = Asked::Wait;
  static constexpr std::size_t kRoom = 256;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  bool interrupted_ = false;
  bool redraw_ = false;
};

class InputSource : public virtual DevicePart {
 public:
  // Moves what has come so far into `events`, without waiting.
  virtual void collect(InputEvents& events) = 0;
  // Whether this source's input has ended for good. The run's input ends
  // with that of its first source that `ends_input`.
  virtual bool ended() const { return false; }
  virtual bool ends_input() const { return false; }

  // Readable when something comes; -1 when there is none.
  virtual int descriptor() const { return -1; }
  // When the source is to be looked at again at the latest, with nothing
  // readable (a lone Escape becomes a key by itself after a while).
  virtual std::optional<Clock::time_point> deadline() const { return std::nullopt; }
  // A source that cannot be waited on through a descriptor (a window
  // without one, the page, a descriptor that cannot be polled) waits
  // itself, up to `timeout_ms` (-1: no limit), for something to come.
  virtual bool waits_itself() const { return false; }
  virtual void wait(int /*timeout_ms*/) {}

  // The calendar clock as the run reads it, given the system's: nullopt
  // but for a source that replays a run's input, which gives that run's
  // readings.
  virtual std::optional<std::uint32_t> clock(std::uint32_t /*system_seconds*/) { return std::nullopt; }

  // The run is ending at the user's word: nothing may hold it up now.
  virtual void ending() {}
  // Another program has the terminal and the window until take_back.
  virtual void hand_over() {}
  virtual void take_back() {}
  // The last call, at exit.
  virtual void shutdown() {}
};

}  // namespace symulacje
