// The one way the devices hand bytes to a descriptor: every byte, or the
// reason why not.
#pragma once

#include <cstddef>
#include <string_view>

namespace symulacje {

// Writes all of `bytes` to `fd`: a short write goes on with the rest, a
// signal is waited out, and a non-blocking descriptor that is full is
// waited on until it takes more (never spinning). Returns 0 once all is
// written, else the errno of the failure (EPIPE when the reader has gone).
// Async-signal-safe.
int write_all(int fd, const char* data, std::size_t size);
inline int write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

// The same, but waiting at most `milliseconds` in all for `fd` to take the
// bytes, however it is set (the descriptor is made non-blocking meanwhile):
// for a terminal that may never take them, its output suspended or nobody
// reading it. ETIMEDOUT when the time ran out. Async-signal-safe, for the
// handlers that put a terminal back before the process dies.
int write_within(int fd, const char* data, std::size_t size, int milliseconds);

}  // namespace symulacje
