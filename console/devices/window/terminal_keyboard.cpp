#include "devices/window/terminal_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace symulacje {
namespace {

// What a signal handler needs to give the terminal back before the signal
// ends the process.
int g_fd = -1;
termios g_saved{};
volatile std::sig_atomic_t g_raw = 0;

void restore_and_reraise(int signal_number) {
  if (g_raw) ::tcsetattr(g_fd, TCSANOW, &g_saved);
  g_raw = 0;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void install_handlers() {
  for (int s : kEndingSignals) {
    struct sigaction current {};
    // A handler someone else installed (a sanitizer, say) stays.
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(s, &restore_and_reraise);
  }
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd) {
  if (::tcgetattr(fd_, &g_saved) != 0) return;
  termios raw = g_saved;
  // Keys one by one and unechoed; Ctrl-C and Ctrl-Z arrive as keys, so the
  // window and the terminal stop the program the same way.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_fd = fd_;
  install_handlers();
  if (::tcsetattr(fd_, TCSANOW, &raw) != 0) return;
  g_raw = 1;
  active_ = true;
}

void TerminalKeyboard::restore() {
  if (!active_) return;
  active_ = false;
  g_raw = 0;
  ::tcsetattr(fd_, TCSANOW, &g_saved);
}

void TerminalKeyboard::read_available(std::deque<WindowKey>& keys) {
  if (!active_) return;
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
