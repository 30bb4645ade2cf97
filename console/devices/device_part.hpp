// What every source and sink of a device shares: notices, the things the
// user should know that do not stop the run, gathered by the device and
// shown by the runtime once the screen is the user's again.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace symulacje {

using Clock = std::chrono::steady_clock;

class DevicePart {
 public:
  virtual ~DevicePart() = default;
  DevicePart() = default;
  DevicePart(const DevicePart&) = delete;
  DevicePart& operator=(const DevicePart&) = delete;

  // One line each, in the order noted.
  std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }

 protected:
  void notice(std::string text) { notices_.push_back(std::move(text)); }

 private:
  std::vector<std::string> notices_;
};

}  // namespace symulacje
