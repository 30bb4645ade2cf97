/*
 * Runs a private X server as a child process for as long as an object lives. Starting it means
 * finding the binary on PATH, forking, and waiting on a pipe until the server writes its display
 * number. An object is handed out once that number has arrived, and its destructor stops and reaps
 * the child.
 */
#include "bench/xvfb.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace symulacje::bench {

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= dirs.size()) {
    // The last entry has no colon after it, so the end is capped at the string's length. Empty
    // entries are skipped below.
    const std::size_t end = std::min(dirs.find(':', begin), dirs.size());
    const std::string candidate = dirs.substr(begin, end - begin) + "/" + name;
    if (end > begin && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return "";
}

std::unique_ptr<Xvfb> Xvfb::start(std::string& why) {
  const std::string binary = find_on_path("Xvfb");
  if (binary.empty()) {
    why = "Xvfb not installed";
    return nullptr;
  }
  int ready[2];
  if (::pipe(ready) != 0) {
    why = "no pipe for Xvfb";
    return nullptr;
  }
  ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  // The write end has no close-on-exec flag, so it survives exec and the server gets its number as
  // text.
  const std::string fd = std::to_string(ready[1]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // If exec fails, _exit closes the child's write end and the parent reads end of file at once
    // instead of waiting out the poll.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::signal(SIGPIPE, SIG_DFL);
    // -displayfd: Xvfb picks a free display and writes its number when it
    // accepts clients.
    ::execl(binary.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  if (pid < 0) {
    ::close(ready[0]);
    why = "fork failed";
    return nullptr;
  }
  std::string number;
  for (;;) {
    pollfd p{ready[0], POLLIN, 0};
    // The ten seconds apply to each byte, not to the whole number.
    if (::poll(&p, 1, 10000) <= 0) break;
    char c;
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(ready[0]);
  if (number.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    why = "Xvfb did not start";
    return nullptr;
  }
  // The constructor is private, which std::make_unique could not reach. A number of 99 becomes
  // ":99".
  return std::unique_ptr<Xvfb>(new Xvfb(pid, ":" + number));
}

Xvfb::~Xvfb() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace symulacje::bench
