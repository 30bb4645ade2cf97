// A program started for a measurement: its input on a pipe or a
// pseudo-terminal, its output drained as it comes, its end seen at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.hpp"

namespace symulacje::bench {

using Clock = std::chrono::steady_clock;

struct Launch {
  std::string path;
  // Changes to the harness's environment: a value sets, nullopt removes.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // A pseudo-terminal of this size on standard input and output, instead
  // of pipes. Standard error always goes to a buffer of its own.
  bool terminal = false;
  unsigned short columns = 80, rows = 25, pixel_width = 800, pixel_height = 500;
  // What runs the program, when not the machine itself: an emulator and its
  // arguments, before the path.
  std::vector<std::string> launcher = {};
};

// What starts a launch: the program alone, its standard streams as the
// launch says (standard error left to the caller).
testing::Command command_for(const Launch& launch);

struct Exit {
  int status = -1;  // exit status, or -1 after a signal
  int signal = 0;
  Clock::time_point at;  // when the child was seen to end
};

class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  Clock::time_point started() const { return started_; }
  pid_t pid() const { return process_->pid(); }

  void write(std::string_view bytes);
  // End of input (pipes only; a terminal has no end of input short of hanging up).
  void close_input();
  // A terminal program reads keys only once it has switched echo off; keys
  // typed before that would be echoed by the terminal itself.
  bool wait_for_raw_mode(std::chrono::milliseconds limit);
  // Still running (not exited, whether or not reaped).
  bool running() const { return process_->running(); }
  // Waits until the output has grown past `size` and then stayed as it is
  // for `quiet`: what one typed key brings to the screen.
  void wait_for_answer(std::size_t size, std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
  // CPU time the child has used so far, nanoseconds.
  std::uint64_t cpu_ns() const;
  // Waits for the end; kills the child when it takes longer than `limit`.
  Exit wait(std::chrono::milliseconds limit);

  // Everything written to standard output (the terminal) so far.
  std::string output() const;
  std::size_t output_size() const;
  std::string error_output() const;

 private:
  void drain();

  int error_fd_ = -1;  // a memory file; read after exit
  bool terminal_ = false;
  Clock::time_point started_;
  std::unique_ptr<testing::ChildProcess> process_;
  std::optional<Exit> exit_;

  mutable std::mutex mutex_;
  std::condition_variable grown_;
  std::string output_;
  bool reader_done_ = false;
  std::thread reader_;
};

}  // namespace symulacje::bench
