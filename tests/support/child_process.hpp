// Starting other programs for the tests and benchmarks: one way to connect
// their standard streams, set their environment, give them a terminal of
// their own, wait for them with a limit, and kill them when they overstay.
// Starting is safe from several threads at once: every descriptor is
// close-on-exec, and everything the child needs is prepared beforehand.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace symulacje::testing {

// How one standard stream of the child is connected.
struct Stream {
  enum class Kind { Inherit, Null, Pipe, File, Descriptor };
  Kind kind = Kind::Inherit;
  std::filesystem::path file;  // Kind::File: created or truncated
  int descriptor = -1;         // Kind::Descriptor: one of ours, shared

  static Stream inherit() { return {}; }
  static Stream null() { return of(Kind::Null); }
  static Stream pipe() { return of(Kind::Pipe); }
  static Stream to_file(std::filesystem::path path) {
    Stream s = of(Kind::File);
    s.file = std::move(path);
    return s;
  }
  static Stream shared(int fd) {
    Stream s = of(Kind::Descriptor);
    s.descriptor = fd;
    return s;
  }

 private:
  static Stream of(Kind kind) {
    Stream s;
    s.kind = kind;
    return s;
  }
};

// A pseudo-terminal as the child's standard input and output and its
// controlling terminal, in a session of its own, as a shell's child has.
struct TerminalSize {
  unsigned short columns = 80, rows = 25, pixel_width = 0, pixel_height = 0;
};

struct Command {
  // argv[0] is a path, or a name looked up on PATH.
  std::vector<std::string> argv;
  // What the child is given as its argv[0] instead ("exec -a"); with
  // `no_arguments` it is given no argv at all (argc 0).
  std::optional<std::string> argv0;
  bool no_arguments = false;
  // Changes to this process's environment: a value sets, nullopt removes.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  Stream input = Stream::null();
  Stream output = Stream::pipe();
  Stream error = Stream::inherit();
  // Replaces `input` and `output` (and `error` while it is Inherit).
  std::optional<TerminalSize> terminal;
  // Descriptors of ours the child gets under the given numbers (3 and up).
  std::vector<std::pair<int, int>> descriptors;
  // The child asks to be traced and stops at its exec (ptrace).
  bool traced = false;
};

struct ExitStatus {
  int code = -1;   // the exit status, -1 after a signal
  int signal = 0;  // the signal that ended it, 0 if none
};

class ChildProcess {
 public:
  // Throws std::runtime_error when the child cannot be started.
  explicit ChildProcess(const Command& command);
  // A child still running is killed.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Our ends of the piped streams, -1 for the others; with a terminal,
  // input and output are both its controlling side.
  int input() const { return input_; }
  int output() const { return output_; }
  int error() const { return error_; }
  void close_input();
  // With a terminal: both of our ends closed, which hangs it up.
  void close_output();

  // Not yet ended (an ended child is not reaped by asking).
  bool running() const;
  // Its end, or nullopt when it is still running after `limit`.
  std::optional<ExitStatus> wait(std::chrono::milliseconds limit);
  // Kills it unless it has ended, and reaps it.
  ExitStatus kill();
  // The caller waits for the child from now on (a tracer, say).
  void release() { released_ = true; }

 private:
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1, error_ = -1;
  std::optional<ExitStatus> status_;
  bool released_ = false;
};

// A whole run: `input` written to the child's standard input (then closed),
// its standard output and error (when piped) collected until they end,
// then its exit. It is killed when it takes longer than `limit`.
struct Completed {
  ExitStatus status;
  bool timed_out = false;
  std::string out;
  std::string err;
};
Completed run_to_end(Command command, std::string_view input, std::chrono::milliseconds limit);

// The full path of a program on PATH; empty when there is none.
std::string find_on_path(const std::string& name);

}  // namespace symulacje::testing
