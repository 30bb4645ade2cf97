#include "devices/headless_device.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/cp852.hpp"
#include "devices/device_error.hpp"
#include "devices/tty_session.hpp"
#include "devices/write_all.hpp"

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
    const bool was_carriage_return = after_carriage_return_;
    after_carriage_return_ = step.valid && step.code_point == U'\r';
    if (!step.valid) return Key{static_cast<std::uint8_t>(step.code_point), false};
    if (step.code_point == U'\n') {
      if (was_carriage_return) continue;  // the second half of "\r\n"
      return Key{keys::kEnter, false};
    }
    if (step.code_point == U'\r') return Key{keys::kEnter, false};
    const auto byte = unicode_to_cp852(step.code_point);
    return Key{byte ? *byte : static_cast<std::uint8_t>('?'), false};
  }
}

namespace {

void without_echo(termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL); }

}  // namespace

HeadlessDevice::HeadlessDevice(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
  // Only where the transcript shows on the same terminal: typing into a
  // terminal whose run writes elsewhere stays visible.
  if (::isatty(input_fd_) && ::isatty(output_fd_)) tty_session::begin(input_fd_, output_fd_, &without_echo, "", "");
}

bool HeadlessDevice::fill(bool wait) {
  if (input_ended_) return false;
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
    // WebAssembly under node cannot poll standard input: the read waits,
    // which a scripted run never notices (its input is there or has ended).
    const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      return true;
    }
    if (n == 0) {
      input_ended_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait) return false;
      continue;
    }
    // A read error is no end of input: the answers the run needs were lost.
    input_ended_ = true;
    throw DeviceError(DeviceError::Kind::Input, std::string("cannot read standard input: ") + std::strerror(errno));
  }
}

std::optional<Key> HeadlessDevice::read_key() {
  flush();
  if (lookahead_) return std::exchange(lookahead_, std::nullopt);
  for (;;) {
    if (auto key = decoder_.next(input_ended_)) return key;
    if (input_ended_) return std::nullopt;
    fill(true);
  }
}

bool HeadlessDevice::key_ready() {
  for (;;) {
    if (lookahead_) return true;
    lookahead_ = decoder_.next(input_ended_);
    if (lookahead_ || input_ended_) return true;
    if (!fill(false) && !input_ended_) return false;
  }
}

void HeadlessDevice::present(const Display&) { flush(); }

void HeadlessDevice::text_written(std::string_view cp852) {
  for (char c : cp852) append_utf8(transcript_, cp852_to_unicode(static_cast<unsigned char>(c)));
  if (transcript_.size() >= 1 << 16) flush();
}

void HeadlessDevice::flush() {
  if (transcript_.empty() || output_lost_) return;
  const int error = write_all(output_fd_, transcript_);
  transcript_.clear();
  if (error == 0) return;
  output_lost_ = true;
  if (error == EPIPE) throw DeviceError(DeviceError::Kind::ReaderGone, "standard output was closed by its reader");
  throw DeviceError(DeviceError::Kind::Output, std::string("cannot write to standard output: ") + std::strerror(error));
}

void HeadlessDevice::shutdown(const Display&) {
  // The terminal's echo comes back first, whatever becomes of the transcript.
  tty_session::end({});
  flush();
}

}  // namespace symulacje
