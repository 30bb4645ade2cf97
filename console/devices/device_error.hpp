// How the devices report what stops a run. A device neither prints nor
// exits: the runtime alone turns these into a message and an exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace symulacje {

// The user asked to end the run: Ctrl-C typed, or the window closed.
struct Interrupted {};

// A device (or the snapshots beside it) cannot do what was asked. The text
// is one line, without the program's name.
class DeviceError : public std::runtime_error {
 public:
  // What could not be done; the runtime chooses the exit status by it.
  enum class Kind {
    Unavailable,  // the device cannot be had at all
    Input,        // keys cannot be read
    Output,       // what was written did not reach the user
    ReaderGone,   // standard output's reader closed it: no failure of ours
    Snapshot,     // a snapshot could not be written
    Exhausted,    // a thread (or other resource of the system) could not be had
  };

  DeviceError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace symulacje
