/*
 * Starts an Xvfb process and learns its display number through a pipe. The constructor returns
 * only once a whole line with the number has arrived, so display() names a server that accepts
 * clients; otherwise it throws. The destructor asks the process to end and kills it if it lingers.
 */
#include "support/xvfb.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace symulacje::testing {

using Clock = std::chrono::steady_clock;

Xvfb::Xvfb() {
  if (find_on_path("Xvfb").empty()) throw std::runtime_error("Xvfb is not installed (the xvfb package)");
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
  // -displayfd: Xvfb picks a free display and writes its number there once
  // it accepts clients.
  constexpr int kReadyFd = 3;
  Command command;
  command.argv = {"Xvfb", "-displayfd", std::to_string(kReadyFd), "-screen", "0", "1280x1024x24", "-nolisten",
                  "tcp",  "-noreset"};
  command.output = Stream::null();
  command.error = Stream::null();
  command.descriptors = {{ready[1], kReadyFd}};
  try {
    server_ = std::make_unique<ChildProcess>(command);
  } catch (...) {
    ::close(ready[0]);
    ::close(ready[1]);
    throw;
  }
  ::close(ready[1]);
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{ready[0], POLLIN, 0};
    // The time left is worked out anew on each pass, so several short reads share one 20-second
    // limit.
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char c[16];
    const ssize_t n = ::read(ready[0], c, sizeof c);
    // A read of 0 means Xvfb ended before finishing the line: our own write end is closed by now,
    // so end of file shows at once.
    if (n <= 0) break;
    number.append(c, static_cast<std::size_t>(n));
  }
  ::close(ready[0]);
  if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start");
  // "99\n" becomes ":99".
  display_.assign(1, ':').append(number, 0, number.find('\n'));
}

Xvfb::~Xvfb() {
  // Asked to end first, so that it removes its socket and lock file.
  ::kill(server_->pid(), SIGTERM);
  if (!server_->wait(std::chrono::seconds(5))) server_->kill();
}

}  // namespace symulacje::testing
