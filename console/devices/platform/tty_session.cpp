#include "devices/platform/tty_session.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "devices/platform/write_all.hpp"

namespace symulacje::tty_session {
namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int g_input = -1;
int g_output = -1;
termios g_saved{};
termios g_changed{};
const char* g_enter = "";
const char* g_leave = "";
// Between begin and end.
volatile std::sig_atomic_t g_running = 0;
// Handed over to another program (between hand_over and take_back).
volatile std::sig_atomic_t g_handed_over = 0;
// The changed modes (and screen) are in force now.
volatile std::sig_atomic_t g_applied = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
struct sigaction g_previous[NSIG];

// Everything below up to begin is async-signal-safe.
void restore_now() {
  if (!g_applied) return;
  g_applied = 0;
  // A terminal that is gone takes nothing more; there is no one to tell.
  write_all(g_output, g_leave, std::strlen(g_leave));
  ::tcsetattr(g_input, TCSANOW, &g_saved);
}

void apply_now() {
  if (g_applied) return;
  ::tcsetattr(g_input, TCSANOW, &g_changed);
  write_all(g_output, g_enter, std::strlen(g_enter));
  g_applied = 1;
}

void unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Die of the same signal, with the terminal put back, so that whoever waits
// for us sees why.
void die_of(int signal_number) {
  restore_now();
  std::signal(signal_number, SIG_DFL);
  unblock(signal_number);
  ::raise(signal_number);
}

void on_terminating_signal(int signal_number) {
  const int saved_errno = errno;
  die_of(signal_number);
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

void install_handlers() {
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
}

}  // namespace

bool begin(int input_fd, int output_fd, void (*adjust)(termios&), const char* enter, const char* leave) {
  if (g_running) return true;
  if (::tcgetattr(input_fd, &g_saved) != 0) return false;
  g_input = input_fd;
  g_output = output_fd;
  g_changed = g_saved;
  adjust(g_changed);
  g_enter = enter;
  g_leave = leave;

  // Once for the process: a session begun again after its end (a terminal
  // taken back) keeps the handlers, which must not take themselves for the
  // ones from before.
  static bool installed = false;
  g_running = 1;
  if (!installed) install_handlers();
  installed = true;
  apply_now();
  static const bool registered = std::atexit(&end_at_exit) == 0;
  (void)registered;
  return true;
}

int end(std::string_view farewell) {
  if (!g_running) return 0;
  g_running = 0;
  restore_now();
  return write_all(g_output, farewell);
}

void die_of_interrupt() {
  die_of(SIGINT);
  ::_exit(128 + SIGINT);  // SIGINT ignored by whoever started the run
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

}  // namespace symulacje::tty_session
