#include "devices/platform/terminal_session.hpp"

#include <termios.h>
#include <unistd.h>

#include "devices/device_error.hpp"

namespace symulacje::terminal_session {
namespace {

// CAN first: it ends any sequence a signal cut in half. Then the default
// colours, no synchronized update pending, no scrolling region (a scroll
// cut short leaves one), autowrap on, the cursor shown, the normal screen.
constexpr char kRestore[] = "\x18\x1b[0m\x1b[?2026l\x1b[r\x1b[?7h\x1b[?25h\x1b[?1049l";
// The alternate screen, without autowrap: writing the last cell of the
// screen must not scroll it.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l";

// Every key as it is typed, Ctrl-C and Ctrl-Z included: the device reads
// them as keys and ends or suspends the run itself.
void make_raw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

}  // namespace

void begin(int input_fd, int output_fd) {
  if (!::isatty(input_fd) || !::isatty(output_fd))
    throw DeviceError(DeviceError::Kind::Unavailable,
                      "the terminal device needs a terminal on standard input and output");
  if (!tty_session::begin(input_fd, output_fd, &make_raw, kEnter, kRestore))
    throw DeviceError(DeviceError::Kind::Unavailable, "cannot read the terminal's modes");
}

int end(std::string_view farewell) { return tty_session::end(farewell); }

void hand_over() { tty_session::hand_over(); }
void take_back() { tty_session::take_back(); }

tty_session::Signals take_signals() { return tty_session::take_signals(); }
int signals_descriptor() { return tty_session::signals_descriptor(); }
void suspend() { tty_session::suspend(); }

}  // namespace symulacje::terminal_session
