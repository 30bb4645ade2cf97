#include "devices/platform/write_all.hpp"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace symulacje {
namespace {

long long now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Writes until done, failed, or (with `deadline` not negative) past it.
int write_until(int fd, const char* data, std::size_t size, long long deadline) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return EIO;  // a descriptor that takes nothing would be tried forever
    const int error = errno;
    if (error == EINTR) {
      if (deadline >= 0 && now_ms() >= deadline) return ETIMEDOUT;
      continue;
    }
    if (error != EAGAIN && error != EWOULDBLOCK) return error;
    int timeout = -1;
    if (deadline >= 0) {
      const long long left = deadline - now_ms();
      if (left <= 0) return ETIMEDOUT;
      timeout = static_cast<int>(left);
    }
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeout) < 0 && errno != EINTR) return errno;
    // An error or hang-up shows in the next write's errno.
  }
  return 0;
}

}  // namespace

int write_all(int fd, const char* data, std::size_t size) { return write_until(fd, data, size, -1); }

int write_within(int fd, const char* data, std::size_t size, int milliseconds) {
  // A blocking write to a terminal whose output is suspended never returns:
  // only a non-blocking one can be given up.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const int error = write_until(fd, data, size, now_ms() + milliseconds);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
  return error;
}

}  // namespace symulacje
