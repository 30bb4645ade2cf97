#include "devices/sources/piped_keys.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/cp852.hpp"
#include "devices/device_error.hpp"

namespace symulacje {

std::optional<Key> Utf8KeyDecoder::next(bool at_end) {
  for (;;) {
    if (position_ >= pending_.size()) {
      pending_.clear();
      position_ = 0;
      return std::nullopt;
    }
    const std::string_view rest = std::string_view(pending_).substr(position_);
    Utf8Step step = decode_utf8(rest);
    if (step.used == 0) {
      if (!at_end) return std::nullopt;
      step = {static_cast<unsigned char>(rest[0]), 1, false};
    }
    position_ += step.used;
    if (position_ > 4096) {
      pending_.erase(0, position_);
      position_ = 0;
    }
    if (!step.valid) {
      line_ends_.other();
      return plain_key(static_cast<std::uint8_t>(step.code_point));
    }
    if (line_ends_.second_half(step.code_point)) continue;
    return typed_key(step.code_point);
  }
}

void PipedKeys::collect(InputEvents& events) {
  if (input_ended_) return;
  if (!read_to_end_) fill(false);
  while (const auto key = decoder_.next(read_to_end_)) events.key(*key);
  if (read_to_end_) input_ended_ = true;
}

// WebAssembly under node cannot poll standard input: the read waits, which
// a scripted run never notices (its input is there or has ended).
#ifdef __EMSCRIPTEN__
int PipedKeys::descriptor() const { return -1; }
bool PipedKeys::waits_itself() const { return true; }
void PipedKeys::wait(int) {
  if (!read_to_end_) fill(true);
}
#else
int PipedKeys::descriptor() const { return read_to_end_ ? -1 : input_fd_; }
bool PipedKeys::waits_itself() const { return false; }
void PipedKeys::wait(int) {}
#endif

bool PipedKeys::fill(bool wait) {
  char buffer[4096];
  for (;;) {
#ifndef __EMSCRIPTEN__
    // Also for a blocking descriptor: a non-blocking one shared with
    // whoever started the run is waited on here instead of spun on.
    pollfd p{input_fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait ? -1 : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
#endif
    const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      return true;
    }
    if (n == 0) {
      read_to_end_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait) return false;
      continue;
    }
    // A read error is no end of input: the answers the run needs were lost.
    read_to_end_ = true;
    input_ended_ = true;
    throw DeviceError(DeviceError::Kind::Input, std::string("cannot read standard input: ") + std::strerror(errno));
  }
}

}  // namespace symulacje
