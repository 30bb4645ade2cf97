#include "bench/child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

extern char** environ;

namespace symulacje::bench {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

std::vector<std::string> environment_for(const Launch& launch) {
  std::map<std::string, std::string> values;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto equals = entry.find('=');
    if (equals != std::string::npos) values[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  for (const auto& [name, value] : launch.environment) {
    if (value) {
      values[name] = *value;
    } else {
      values.erase(name);
    }
  }
  std::vector<std::string> list;
  for (const auto& [name, value] : values) list.push_back(name + "=" + value);
  return list;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> list;
  for (auto& s : strings) list.push_back(s.data());
  list.push_back(nullptr);
  return list;
}

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// The child's standard input and output, closed on exec in the harness.
void input_and_output_pipes(int in[2], int out[2]) {
  if (::pipe2(in, O_CLOEXEC) != 0) fail("pipe2");
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    fail("pipe2");
  }
}

}  // namespace

Child::Child(const Launch& launch) : terminal_(launch.terminal) {
  try {
    start(launch);
  } catch (...) {
    if (error_fd_ >= 0) ::close(error_fd_);
    throw;
  }
  reader_ = std::thread([this] { drain(); });
}

void Child::start(const Launch& launch) {
  std::vector<std::string> env_strings = environment_for(launch);
  std::vector<char*> envp = pointers(env_strings);
  std::vector<std::string> arg_strings = {launch.path};
  std::vector<char*> argv = pointers(arg_strings);

  error_fd_ = ::memfd_create("stderr", MFD_CLOEXEC);
  if (error_fd_ < 0) fail("memfd_create");

  if (launch.terminal) {
    // fork, not posix_spawn: the child must make the terminal its
    // controlling terminal in a session of its own, as a shell's child has.
    int master = -1, slave = -1;
    winsize size{launch.rows, launch.columns, launch.pixel_width, launch.pixel_height};
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ < 0) {
      ::close(master);
      ::close(slave);
      fail("fork");
    }
    if (pid_ == 0) {
      ::setsid();
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(error_fd_, 2);
      ::ioctl(0, TIOCSCTTY, 0);
      ::signal(SIGPIPE, SIG_DFL);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(slave);
    input_fd_ = master;
    output_fd_ = ::dup(master);
    ::fcntl(output_fd_, F_SETFD, FD_CLOEXEC);
  } else {
    // posix_spawn starts the child without copying the harness, so the
    // start costs the program and not the harness.
    int in[2], out[2];
    input_and_output_pipes(in, out);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, error_fd_, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    started_ = Clock::now();
    const int error = ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    if (error != 0) {
      errno = error;
      ::close(in[1]);
      ::close(out[0]);
      fail("posix_spawn " + launch.path);
    }
    input_fd_ = in[1];
    output_fd_ = out[0];
  }
}

Child::~Child() {
  if (!exit_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (input_fd_ >= 0) ::close(input_fd_);
  if (reader_.joinable()) reader_.join();
  if (output_fd_ >= 0) ::close(output_fd_);
  if (error_fd_ >= 0) ::close(error_fd_);
}

void Child::drain() {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of file, or EIO once the terminal's last user is gone
    {
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    grown_.notify_all();
  }
  {
    std::lock_guard lock(mutex_);
    reader_done_ = true;
  }
  grown_.notify_all();
}

bool Child::running() const {
  if (exit_) return false;
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

void Child::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(input_fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the child is gone or stopped reading
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Child::close_input() {
  if (terminal_ || input_fd_ < 0) return;
  ::close(input_fd_);
  input_fd_ = -1;
}

bool Child::wait_for_raw_mode(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    termios modes{};
    if (::tcgetattr(input_fd_, &modes) == 0 && (modes.c_lflag & (ECHO | ICANON)) == 0) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

void Child::wait_for_answer(std::size_t size, std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::unique_lock lock(mutex_);
  if (!grown_.wait_until(lock, deadline, [&] { return output_.size() > size || reader_done_; })) return;
  for (;;) {
    const std::size_t seen = output_.size();
    const bool grew = grown_.wait_for(lock, quiet, [&] { return output_.size() > seen || reader_done_; });
    if (!grew || reader_done_ || Clock::now() >= deadline) return;
  }
}

std::uint64_t Child::cpu_ns() const {
  // The process's CPU clock is exact to the moment it is read (schedstat and
  // /proc/PID/stat move only at scheduler ticks). Threads a device may start
  // sit waiting; the computing is the main thread's.
  clockid_t clock;
  if (::clock_getcpuclockid(pid_, &clock) != 0) return 0;
  timespec t{};
  if (::clock_gettime(clock, &t) != 0) return 0;
  return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

Exit Child::wait(std::chrono::milliseconds limit) {
  if (exit_) return *exit_;
  const int pidfd = pidfd_open(pid_);
  bool killed = false;
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    ::close(pidfd);
    if (ready == 0) {
      ::kill(pid_, SIGKILL);
      killed = true;
    }
  }
  Exit e;
  e.at = Clock::now();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
  if (killed) e.status = -1;
  exit_ = e;
  if (input_fd_ >= 0) {
    ::close(input_fd_);
    input_fd_ = -1;
  }
  if (reader_.joinable()) reader_.join();
  return e;
}

std::string Child::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::size_t Child::output_size() const {
  std::lock_guard lock(mutex_);
  return output_.size();
}

std::string Child::error_output() const {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(error_fd_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

std::optional<Clock::time_point> wait_until_idle(const Child& child, std::chrono::nanoseconds at_least,
                                                 std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  using namespace std::chrono;
  const auto start = Clock::now();
  auto last_time = start;
  std::uint64_t last_cpu = child.cpu_ns();
  auto busy_until = start;
  for (;;) {
    std::this_thread::sleep_for(microseconds(250));
    const auto now = Clock::now();
    const std::uint64_t cpu = child.cpu_ns();
    // A child just started may read 0; only its exit ends the watch.
    if (!child.running()) return std::nullopt;
    // A sample counts as busy when the child ran most of it: a waiting
    // device that wakes now and then to look at its window never does.
    const auto elapsed = duration_cast<nanoseconds>(now - last_time).count();
    if (cpu > last_cpu && static_cast<double>(cpu - last_cpu) >= 0.8 * static_cast<double>(elapsed)) busy_until = now;
    last_time = now;
    last_cpu = cpu;
    if (cpu >= static_cast<std::uint64_t>(at_least.count()) && now - busy_until >= quiet) return busy_until;
    if (now - start >= limit) return std::nullopt;
  }
}

namespace {

long status_kib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

}  // namespace

PeakMemory peak_memory(const Launch& launch, std::string_view input) {
  PeakMemory peak;
  std::vector<std::string> env_strings = environment_for(launch);
  std::vector<char*> envp = pointers(env_strings);
  std::vector<std::string> arg_strings = {launch.path};
  std::vector<char*> argv = pointers(arg_strings);
  int in[2], out[2];
  input_and_output_pipes(in, out);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {in[0], in[1], out[0], out[1], null}) ::close(fd);
    fail("fork");
  }
  if (pid == 0) {
    // Stopped at the exec, so that the exit stop is asked for before the
    // program runs a single instruction of its own.
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(null);
  std::thread drain([fd = out[0]] {
    char buffer[1 << 16];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
  });
  // However the child behaves, the measurement ends.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) ::kill(pid, SIGKILL);
  });
  bool input_sent = false;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) {
      if (errno == EINTR) continue;
      peak.problem = "waitpid failed";
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (WIFSIGNALED(status)) peak.problem = "killed by signal " + std::to_string(WTERMSIG(status));
      break;
    }
    if (!WIFSTOPPED(status)) continue;
    int deliver = 0;
    if (!input_sent) {
      // The stop at the exec.
      ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
      std::string_view rest = input;
      while (!rest.empty()) {
        const ssize_t n = ::write(in[1], rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(in[1]);
      input_sent = true;
    } else if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak.kib = status_kib(pid, "VmHWM");
    } else {
      deliver = WSTOPSIG(status);
    }
    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  if (!input_sent) ::close(in[1]);
  done = true;
  watchdog.join();
  drain.join();
  ::close(out[0]);
  if (peak.kib < 0 && peak.problem.empty()) peak.problem = "no exit stop seen";
  return peak;
}

}  // namespace symulacje::bench
