#include "devices/headless_device.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/cp852.hpp"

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

bool HeadlessDevice::fill(bool wait) {
  if (input_ended_) return false;
  if (!wait) {
    pollfd p{input_fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    input_ended_ = true;
    return false;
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
  std::size_t done = 0;
  while (done < transcript_.size()) {
    const ssize_t n = ::write(output_fd_, transcript_.data() + done, transcript_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nobody reads the transcript any more
    done += static_cast<std::size_t>(n);
  }
  transcript_.clear();
}

void HeadlessDevice::shutdown(const Display&) { flush(); }

}  // namespace symulacje
