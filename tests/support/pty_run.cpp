/*
 * Runs a program on a pseudo-terminal and talks to it through the terminal's controlling side. The
 * constructor builds the command and starts the child. Everything read from the terminal passes
 * through wait_for, which appends it to output_; read_until_quiet and finish call it with a byte
 * they don't expect, just to make it read. finish comes last: it takes the remaining output, then
 * the exit status, then standard error, so errors_ stays empty until it has run.
 */
#include "support/pty_run.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "support/program_run.hpp"

namespace symulacje::testing {

PtyRun::PtyRun(const std::string& program, const PtyOptions& options) {
  Command c;
  // The words in `before` come first, then the launcher's, then the path, so a shell given there
  // gets the program as its "$@".
  c.argv = options.before;
  for (const std::string& word : program_command(program)) c.argv.push_back(word);
  c.terminal = options.size;
  c.error = options.errors == PtyOptions::Errors::Terminal ? Stream::inherit()
            : options.errors == PtyOptions::Errors::Pipe   ? Stream::pipe()
                                                           : Stream::null();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "COLORTERM", "SYMULACJE_DEVICE", "SYMULACJE_PICTURES",
                           "SYMULACJE_SNAPSHOTS", "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "TMUX", "KITTY_WINDOW_ID"})
    c.environment.emplace_back(name, std::nullopt);
  c.environment.emplace_back("TERM", "xterm-256color");
  // Added after the defaults above, so a test can name one of those variables again, TERM or LANG
  // say.
  for (const auto& [name, value] : options.env) c.environment.emplace_back(name, value);
  child_.emplace(c);
}

bool PtyRun::wait_for(const std::string& bytes, std::chrono::milliseconds limit, std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Searches again from `from` each time, so bytes split across two reads are still found.
  const auto found = [&] { return output_.find(bytes, std::min(from, output_.size())) != std::string::npos; };
  if (child_->output() < 0) return found();
  while (!found()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Checked only after the search, so bytes already kept count even with a limit of zero.
    if (left.count() <= 0) return false;
    pollfd p{child_->output(), POLLIN, 0};
    // A timeout and an interrupted poll both go round again; the deadline above decides.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(child_->output(), buffer, sizeof buffer);
    if (n <= 0) return found();  // the program ended: EIO
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void PtyRun::read_until_quiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // npos differs from any real size, so at least one round runs. If a round grows the output from
  // 100 to 140 bytes another follows; if that one leaves 140, the loop ends.
  for (std::size_t before = std::string::npos; before != output_.size();) {
    // Looked at between rounds only, so the call may last up to one `quiet` longer than `limit`.
    if (std::chrono::steady_clock::now() >= deadline) return;
    before = output_.size();
    // A NUL byte never comes: this reads for `quiet`, or to the end.
    wait_for(std::string(1, '\0'), quiet, before);
  }
}

void PtyRun::resize(unsigned short columns, unsigned short rows) {
  // winsize takes rows before columns, the reverse of the parameters; the zeros are the size in
  // pixels.
  const winsize size{rows, columns, 0, 0};
  ::ioctl(child_->input(), TIOCSWINSZ, &size);
}

void PtyRun::type(const std::string& bytes) {
  ASSERT_EQ(::write(child_->input(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void PtyRun::hang_up() {
  child_->close_input();
  child_->close_output();
}

std::optional<ExitStatus> PtyRun::finish(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A NUL byte never comes: this reads until the terminal's other side closes.
  wait_for(std::string(1, '\0'), limit);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Reading and waiting share one limit; when reading has used it up, the status is still asked
  // for once, with no wait.
  auto status = child_->wait(std::max(left, std::chrono::milliseconds(0)));
  // Killed before standard error is read, as a living program would keep that pipe open.
  if (!status) child_->kill();
  // The pipe's writers are gone with the program (and what it started).
  for (int fd = child_->error(); fd >= 0;) {
    pollfd p{fd, POLLIN, 0};
    // A second of silence ends the reading, so a silent process still holding the pipe cannot
    // stall the test.
    if (::poll(&p, 1, 1000) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    errors_.append(buffer, static_cast<std::size_t>(n));
  }
  return status;
}

termios PtyRun::modes() const {
  // Zeroed first, so a failed call gives all zeros and not stray memory.
  termios t{};
  ::tcgetattr(child_->input(), &t);
  return t;
}

std::string PtyRun::terminal_path() const {
  char name[128] = "";
  ::ptsname_r(child_->input(), name, sizeof name);
  return name;
}

termios fresh_terminal_modes() {
  int master = -1, slave = -1;
  termios t{};
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(slave, &t);
    ::close(master);
    ::close(slave);
  }
  return t;
}

// Line speeds are not compared, nor is the structure as a whole, whose padding could differ.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace symulacje::testing
