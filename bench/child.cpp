/*
 * Starts a child process and follows it while a measurement types into it. A reader thread moves
 * the child's output into a buffer as it comes, so the child does not stall on a full pipe while
 * the harness is busy elsewhere. The mutex guards that buffer and the end-of-output flag, and the
 * condition variable wakes whoever waits for new output. Waiting for the end records the exit once
 * and joins the reader, after which the output is complete.
 */
#include "bench/child.hpp"

#include <sys/mman.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace symulacje::bench {

testing::Command command_for(const Launch& launch) {
  testing::Command command;
  // The launcher's words come first and the program's path last, as in "qemu-aarch64 -L DIR
  // orbita"; with no launcher the path is the whole command.
  command.argv = launch.launcher;
  command.argv.push_back(launch.path);
  command.environment = launch.environment;
  if (launch.terminal) {
    command.terminal = testing::TerminalSize{launch.columns, launch.rows, launch.pixel_width, launch.pixel_height};
  } else {
    command.input = testing::Stream::pipe();
  }
  return command;
}

Child::Child(const Launch& launch) : terminal_(launch.terminal) {
  // A memory file takes the child's error text without a second reader thread, and unlike a pipe
  // it does not fill up and block the child.
  error_fd_ = ::memfd_create("stderr", MFD_CLOEXEC);
  if (error_fd_ < 0) throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
  testing::Command command = command_for(launch);
  command.error = testing::Stream::shared(error_fd_);
  // Taken before the process is created, so measured times include the cost of starting it.
  started_ = Clock::now();
  // The destructor does not run when a constructor throws, so the memory file has to be closed
  // here.
  try {
    process_ = std::make_unique<testing::ChildProcess>(command);
  } catch (...) {
    ::close(error_fd_);
    throw;
  }
  // Started last, because drain() reads from process_ straight away.
  reader_ = std::thread([this] { drain(); });
}

// The order matters: the child is ended first so that its output closes and the reader can finish,
// and process_ is released only after the join because drain() still uses it.
Child::~Child() {
  if (!exit_) process_->kill();
  process_->close_input();
  if (reader_.joinable()) reader_.join();
  process_.reset();
  ::close(error_fd_);
}

void Child::drain() {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(process_->output(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of file, or EIO once the terminal's last user is gone
    {
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    grown_.notify_all();
  }
  {
    // Without this flag a caller in wait_for_answer would sleep on after the child's last output.
    std::lock_guard lock(mutex_);
    reader_done_ = true;
  }
  grown_.notify_all();
}

void Child::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop goes on with the rest. main ignores
    // SIGPIPE, which turns a vanished reader into an error here instead of ending the harness.
    const ssize_t n = ::write(process_->input(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the child is gone or stopped reading
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Child::close_input() {
  if (!terminal_) process_->close_input();
}

bool Child::wait_for_raw_mode(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    termios modes{};
    // Both echo and line mode must be off. A failed query counts as "not yet", so it is retried
    // until the limit.
    if (::tcgetattr(process_->input(), &modes) == 0 && (modes.c_lflag & (ECHO | ICANON)) == 0) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Take `size` before typing the key, or a quick answer is missed. With size 100 and quiet 50 ms,
// output reaching 140 and then 180 restarts the quiet period each time, and the call returns 50 ms
// after the last growth. The limit is checked between quiet periods, so it can be overrun by about
// one of them.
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
  if (::clock_getcpuclockid(pid(), &clock) != 0) return 0;
  timespec t{};
  if (::clock_gettime(clock, &t) != 0) return 0;
  return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

// The first call stores the result and later calls return it unchanged. The end time is taken
// before the reader is joined, so draining leftover output does not count.
Exit Child::wait(std::chrono::milliseconds limit) {
  if (exit_) return *exit_;
  const auto ended = process_->wait(limit);
  Exit e;
  e.at = Clock::now();
  // No status within the limit means the child is killed here; the exit status is then -1 and the
  // signal is the one kill() reports.
  const testing::ExitStatus status = ended ? *ended : process_->kill();
  e.status = ended ? status.code : -1;
  e.signal = status.signal;
  exit_ = e;
  process_->close_input();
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
    // Reading at an explicit offset leaves the file position alone, so each call starts from the
    // beginning and does not disturb a child that is still writing.
    const ssize_t n = ::pread(error_fd_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

}  // namespace symulacje::bench
