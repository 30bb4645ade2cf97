// A program started for a measurement: its input on a pipe or a
// pseudo-terminal, its output drained as it comes, its resources at exit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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
};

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
  pid_t pid() const { return pid_; }

  void write(std::string_view bytes);
  // End of input (pipes only; a terminal has no end of input short of hanging up).
  void close_input();
  // A terminal program reads keys only once it has switched echo off; keys
  // typed before that would be echoed by the terminal itself.
  bool wait_for_raw_mode(std::chrono::milliseconds limit);
  // Still running (not exited, whether or not reaped).
  bool running() const;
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
  void start(const Launch& launch);
  void drain();

  pid_t pid_ = -1;
  int input_fd_ = -1;
  int output_fd_ = -1;
  int error_fd_ = -1;  // a memory file; read after exit
  bool terminal_ = false;
  Clock::time_point started_;
  std::optional<Exit> exit_;

  mutable std::mutex mutex_;
  std::condition_variable grown_;
  std::string output_;
  bool reader_done_ = false;
  std::thread reader_;
};

// Watches a computing child and returns the moment it last ran at full
// speed before it went quiet for `quiet` (it is then waiting
// for a key); nullopt when it exits or `limit` passes first. The quiet
// stretch counts only after the child has used `at_least` of CPU time.
std::optional<Clock::time_point> wait_until_idle(const Child& child, std::chrono::nanoseconds at_least,
                                                 std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

// The peak resident memory of a whole run, read from the kernel at the
// moment the child exits (its VmHWM, while its memory is still its own).
// ru_maxrss cannot tell it: exec keeps the high-water mark of the memory it
// replaces, so a child reports at least what its parent had at the fork.
struct PeakMemory {
  long kib = -1;  // -1 when it could not be read
  int status = -1;
  std::string problem;
};
PeakMemory peak_memory(const Launch& launch, std::string_view input);

}  // namespace symulacje::bench
