#include "devices/platform/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace symulacje {

int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return EIO;  // a descriptor that takes nothing would be tried forever
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EAGAIN && error != EWOULDBLOCK) return error;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
    // An error or hang-up shows in the next write's errno.
  }
  return 0;
}

}  // namespace symulacje
