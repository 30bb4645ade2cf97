#include "devices/terminal/terminal_session.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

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

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int g_input = -1;
int g_output = -1;
termios g_saved{};
termios g_raw{};
// Between begin and end.
volatile std::sig_atomic_t g_running = 0;
// Handed over to another program (between hand_over and take_back).
volatile std::sig_atomic_t g_handed_over = 0;
// Raw mode and the alternate screen are in force now.
volatile std::sig_atomic_t g_applied = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
struct sigaction g_previous[NSIG];

void write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(g_output, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing more to do
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Everything below up to the handlers is async-signal-safe.
void restore_now() {
  if (!g_applied) return;
  g_applied = 0;
  write_all(kRestore, sizeof kRestore - 1);
  ::tcsetattr(g_input, TCSANOW, &g_saved);
}

void apply_now() {
  if (g_applied) return;
  ::tcsetattr(g_input, TCSANOW, &g_raw);
  write_all(kEnter, sizeof kEnter - 1);
  g_applied = 1;
}

void unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_terminating_signal(int signal_number) {
  const int saved_errno = errno;
  restore_now();
  // Die of the same signal, so that whoever waits for us sees why.
  std::signal(signal_number, SIG_DFL);
  unblock(signal_number);
  ::raise(signal_number);
  errno = saved_errno;
}

void on_crash(int signal_number, siginfo_t* info, void*) {
  restore_now();
  // The handler from before (a sanitizer's, or the default) takes over. A
  // fault from the processor happens again on return; a signal that was
  // sent is sent again.
  struct sigaction previous = g_previous[signal_number];
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &previous, nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(signal_number);
}

void on_stop(int) {
  const int saved_errno = errno;
  restore_now();
  std::signal(SIGTSTP, SIG_DFL);
  unblock(SIGTSTP);
  ::raise(SIGTSTP);
  // Continued, and SIGCONT's handler has put the terminal back in raw
  // mode; or not stopped at all (an orphaned process group cannot be), and
  // the terminal goes back to raw mode here.
  if (g_running && !g_applied) {
    apply_now();
    g_continued = 1;
  }
  struct sigaction action {};
  action.sa_handler = &on_stop;
  sigfillset(&action.sa_mask);
  ::sigaction(SIGTSTP, &action, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  if (g_running) {
    apply_now();
    g_continued = 1;
  }
  errno = saved_errno;
}

void on_resize(int) { g_resized = 1; }

void install(int signal_number, void (*handler)(int), bool keep_ignored) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  ::sigaction(signal_number, nullptr, &g_previous[signal_number]);
  // A signal ignored from the start (nohup, a background job) stays ignored.
  if (keep_ignored && g_previous[signal_number].sa_handler == SIG_IGN) return;
  ::sigaction(signal_number, &action, nullptr);
}

void end_at_exit() { end({}); }

}  // namespace

void begin(int input_fd, int output_fd) {
  if (!::isatty(input_fd) || !::isatty(output_fd))
    throw DeviceError(DeviceError::Kind::Unavailable,
                      "the terminal device needs a terminal on standard input and output");
  if (g_running) return;
  if (::tcgetattr(input_fd, &g_saved) != 0)
    throw DeviceError(DeviceError::Kind::Unavailable, "cannot read the terminal's modes");
  g_input = input_fd;
  g_output = output_fd;
  g_raw = g_saved;
  // Every key as it is typed, Ctrl-C and Ctrl-Z included: the device reads
  // them as keys and ends or suspends the run itself.
  g_raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  g_raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  g_raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  g_raw.c_cflag |= CS8;
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;

  for (int s : kTerminatingSignals) install(s, &on_terminating_signal, true);
  for (int s : kCrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = &on_crash;
    action.sa_flags = SA_SIGINFO;
    sigfillset(&action.sa_mask);
    ::sigaction(s, nullptr, &g_previous[s]);
    ::sigaction(s, &action, nullptr);
  }
  install(SIGTSTP, &on_stop, true);
  install(SIGCONT, &on_continue, false);
  install(SIGWINCH, &on_resize, false);

  g_running = 1;
  apply_now();
  static const bool registered = std::atexit(&end_at_exit) == 0;
  (void)registered;
}

void end(std::string_view farewell) {
  if (!g_running) return;
  g_running = 0;
  restore_now();
  write_all(farewell.data(), farewell.size());
}

void hand_over() {
  if (!g_running) return;
  // Not running, so that a continue after a stop applies nothing.
  g_running = 0;
  g_handed_over = 1;
  restore_now();
}

void take_back() {
  if (!g_handed_over) return;
  g_handed_over = 0;
  g_running = 1;
  apply_now();
}

bool take_resized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

bool take_continued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

void suspend() {
  if (!g_running) return;
  // The terminal is put back before anyone hears of the stop: the shell
  // writes "Stopped" as soon as the job stops, and it would write it on the
  // alternate screen if our handler's restore came later, which then
  // leaves that screen and takes the message with it.
  restore_now();
  // The whole process group, as the terminal's own suspend key does: a
  // script that started the program stops with it, so its shell sees the
  // job stopped and takes the terminal back.
  ::kill(0, SIGTSTP);
}

std::string_view restore_sequence() { return {kRestore, sizeof kRestore - 1}; }

}  // namespace symulacje::terminal_session
