// A virtual X server of our own, for the window tests and benchmarks: Xvfb
// with one 1280x1024 screen on a display it picks itself, so that several
// suites can run at once.
#pragma once

#include <memory>
#include <string>

#include "support/child_process.hpp"

namespace symulacje::testing {

class Xvfb {
 public:
  // Throws std::runtime_error, saying why, when the server does not come up.
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N"
  const std::string& display() const { return display_; }
  // The server's process, for tests that stop or kill it.
  pid_t pid() const { return server_->pid(); }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace symulacje::testing
