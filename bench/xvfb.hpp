// A virtual X server of our own for the window measurements.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace symulacje::bench {

class Xvfb {
 public:
  // Starts Xvfb on a free display; nullptr, with `why` filled, when it
  // cannot be started.
  static std::unique_ptr<Xvfb> start(std::string& why);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }

 private:
  Xvfb(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_;
  std::string display_;
};

// The full path of a program on PATH; empty when there is none.
std::string find_on_path(const std::string& name);

}  // namespace symulacje::bench
