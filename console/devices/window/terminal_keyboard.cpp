#include "devices/window/terminal_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "devices/tty_session.hpp"

namespace symulacje {
namespace {

// Keys one by one and unechoed; Ctrl-C and Ctrl-Z arrive as keys, so the
// window and the terminal stop the program the same way.
void keys_raw(termios& t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd) {
  // Nothing is written to the terminal: the window shows the screen.
  active_ = tty_session::begin(fd_, fd_, &keys_raw, "", "");
}

void TerminalKeyboard::restore() {
  if (!active_) return;
  active_ = false;
  tty_session::end({});
}

void TerminalKeyboard::read_available(std::deque<WindowKey>& keys, std::string_view typed) {
  if (!active_) return;
  decoder_.feed(typed);
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // the terminal is gone: the window still takes keys
      restore();
      break;
    }
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  while (auto key = decoder_.next(false)) {
    if (key->code == 3) {
      keys.push_back(WindowKey{*key, true});
    } else if (key->code == 0x7F) {
      // Terminals send DEL for the Backspace key.
      keys.push_back(WindowKey{Key{keys::kBackspace, false}});
    } else {
      keys.push_back(WindowKey{*key});
    }
  }
}

}  // namespace symulacje
