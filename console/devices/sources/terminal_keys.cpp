/*
 * Takes bytes from a terminal, has the parser make keys of them and hands those to the run. read()
 * feeds the parser, parse() moves finished keys into held_, and collect() empties held_ into the
 * events. The queue is needed because device_attributes() also reads and parses, and must keep
 * keys typed before the answer. With terminal_ set, the Terminal object looks after the terminal's
 * modes; without it, keyboard_ tells whether this object holds the descriptor raw, and nothing is
 * read while it is false.
 */
#include "devices/sources/terminal_keys.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "devices/device_error.hpp"
#include "devices/platform/terminal.hpp"
#include "devices/platform/terminal_session.hpp"
#include "devices/platform/tty_session.hpp"

namespace symulacje {
namespace {

// The parser counts time in these milliseconds; deadline() turns them back into a time point, so
// both must use the same Clock and epoch.
Millis now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// A window run's terminal: keys one by one and unechoed; Ctrl-C and Ctrl-Z
// arrive as keys, so the window and the terminal stop the program the same
// way.
void keys_raw(termios& t) {
  // Without ICANON bytes come before the line is finished, and without ISIG Ctrl-C is a byte and
  // not a signal.
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  // Ctrl-S and Ctrl-Q come through as keys, Enter stays a carriage return, and the eighth bit
  // survives for UTF-8 and single-byte character sets.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP);
  // A read returns as soon as one byte is there; time limits are left to poll.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

}  // namespace

TerminalKeys::TerminalKeys(Terminal& terminal, const HighBytes& high_bytes, Blind blind)
    : terminal_(&terminal), fd_(terminal.input_fd()), blind_(std::move(blind)) {
  parser_.set_high_bytes(high_bytes);
}

TerminalKeys::TerminalKeys(int fd, const HighBytes& high_bytes) : fd_(fd) {
  parser_.set_high_bytes(high_bytes);
  take_back();
}

TerminalKeys::~TerminalKeys() { shutdown(); }

int TerminalKeys::descriptor() const {
  if (terminal_ == nullptr && !keyboard_) return -1;
  return input_ended_ ? -1 : fd_;
}

std::optional<Clock::time_point> TerminalKeys::deadline() const {
  const auto deadline = parser_.deadline();
  if (!deadline) return std::nullopt;
  return Clock::time_point(std::chrono::milliseconds(*deadline));
}

bool TerminalKeys::read(int timeout_ms, std::size_t most) {
  if (input_ended_ || (terminal_ == nullptr && !keyboard_)) return false;
  pollfd p{fd_, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeout_ms);
  // A hang-up or an error counts as ready, so that the read below runs and finds the end.
  if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return true;  // nothing yet, or a signal
  char buffer[4096];
  const ssize_t n = ::read(fd_, buffer, std::min(most, sizeof buffer));
  if (n > 0) {
    parser_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now_ms());
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // End of file, or the terminal hung up (EIO).
  if (terminal_ != nullptr) {
    input_ended_ = true;
  } else {
    // A window run's terminal that is gone: the window still takes keys.
    restore_keyboard();
  }
  return false;
}

void TerminalKeys::parse() {
  if (watch_) {
    // Bytes the watch holds go to the parser before any key is taken from it.
    const std::string typed = watch_->take_typed();
    if (!typed.empty()) parser_.feed(typed, now_ms());
  }
  while (const auto key = parser_.next(now_ms())) {
    if (*key == plain_key(keys::kCtrlC)) {
      interrupted_ = true;
      continue;
    }
    // In a window run Ctrl-Z is queued like any other key.
    if (terminal_ != nullptr && *key == plain_key(keys::kCtrlZ)) {
      terminal_session::suspend();
      continue;
    }
    // Comes after Ctrl-C and Ctrl-Z, which therefore work even while the screen cannot be seen.
    if (blind_ && blind_()) continue;
    held_.push_back(*key);
  }
  if (auto attributes = parser_.take_device_attributes()) {
    device_attributes_ = std::move(attributes);
    attributes_awaited_ = false;
  }
}

void TerminalKeys::collect(InputEvents& events) {
  if (terminal_ != nullptr) {
    parse();
    // The terminal is read only when there is nothing to deliver yet.
    if (held_.empty() && !interrupted_ && !input_ended_) {
      read(0);
      parse();
    }
  } else {
    // Everything typed so far.
    while (keyboard_) {
      // read() also returns true when nothing came, so without this poll the loop would not end on
      // a quiet terminal.
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)) || !read(0)) break;
    }
    parse();
  }
  if (interrupted_) events.interrupt();
  while (!held_.empty()) {
    events.key(held_.front());
    held_.pop_front();
  }
}

void TerminalKeys::ending() {
  if (watch_) watch_->ending();
}

DisplayWatch* TerminalKeys::watch_display() {
  // restore_keyboard() destroys the watch, so callers should ask again and not keep the pointer.
  if (!watch_ && (terminal_ != nullptr || keyboard_)) watch_ = std::make_unique<DisplayWatch>(fd_);
  return watch_.get();
}

void TerminalKeys::ask_device_attributes() {
  if (terminal_ == nullptr) return;
  terminal_->write("\x1b[c");
  attributes_awaited_ = true;
}

std::optional<std::vector<int>> TerminalKeys::device_attributes(Clock::time_point deadline, bool at_end) {
  // With the deadline already past, the first pass still reads once with a timeout of 0, and the
  // second gives up.
  for (bool looked = false;; looked = true) {
    parse();
    if (at_end) {
      held_.clear();
      interrupted_ = false;
    }
    if (interrupted_) {
      ending();
      throw Interrupted{};
    }
    // Emptied as it is returned, so one answer is given out once.
    if (device_attributes_) return std::exchange(device_attributes_, std::nullopt);
    // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with a timeout of 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (!attributes_awaited_ || input_ended_ || (left <= 0 && looked)) return std::nullopt;
    // At the end a byte at a time: what follows the answer is not ours.
    read(static_cast<int>(std::max<long long>(left, 0)), at_end ? 1 : 4096);
  }
}

void TerminalKeys::restore_keyboard() {
  // Dropped before the terminal gets its settings back. Calling this again does no harm, as
  // keyboard_ is false by then; shutdown() and the destructor rely on that.
  watch_.reset();
  if (!keyboard_) return;
  keyboard_ = false;
  tty_session::end({});
}

void TerminalKeys::hand_over() {
  if (terminal_ != nullptr) {
    terminal_->hand_over();
  } else {
    restore_keyboard();
  }
}

void TerminalKeys::take_back() {
  if (terminal_ != nullptr) {
    terminal_->take_back();
    return;
  }
  // With input from a file or a pipe keyboard_ stays false, and descriptor() gives -1.
  if (!::isatty(fd_)) return;
  // Nothing is written to the terminal: the window shows the screen.
  keyboard_ = tty_session::begin(fd_, fd_, &keys_raw, "", "");
  if (keyboard_) watch_ = std::make_unique<DisplayWatch>(fd_);
}

void TerminalKeys::shutdown() {
  if (terminal_ == nullptr) restore_keyboard();
}

}  // namespace symulacje
