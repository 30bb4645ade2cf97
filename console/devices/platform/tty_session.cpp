#include "devices/platform/tty_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "devices/platform/write_all.hpp"

namespace symulacje::tty_session {
namespace {

// Signals whose default action ends the process, besides the real-time
// ones and the faults below: the terminal is put back before they do.
constexpr int kTerminatingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,  SIGUSR2,
                                       SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// Signals of a fault, which the handler from before (a sanitizer's) reports
// once the terminal is back.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// How long a dying run waits for the terminal to take the bytes that put it
// back: one whose output is suspended, or that nobody reads, never does.
constexpr int kRestoreWaitMs = 500;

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
// A pipe the handlers write a byte to after setting one of the two flags
// above, both ends non-blocking.
int g_signals[2] = {-1, -1};
struct sigaction g_previous[NSIG];

// Everything below up to begin is async-signal-safe.

// The flag first: whoever drains the pipe, then looks at the flags, either
// sees the flag or has a byte left to wake it again.
void note(volatile std::sig_atomic_t& flag) {
  flag = 1;
  const int saved_errno = errno;
  // A full pipe is readable already.
  (void)!::write(g_signals[1], "s", 1);
  errno = saved_errno;
}
enum class Wait { AsLongAsItTakes, Bounded };

void restore_now(Wait wait = Wait::AsLongAsItTakes) {
  if (!g_applied) return;
  g_applied = 0;
  // A terminal that is gone takes nothing more; there is no one to tell.
  const std::size_t size = std::strlen(g_leave);
  if (wait == Wait::Bounded)
    write_within(g_output, g_leave, size, kRestoreWaitMs);
  else
    write_all(g_output, g_leave, size);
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
  restore_now(Wait::Bounded);
  std::signal(signal_number, SIG_DFL);
  unblock(signal_number);
  ::raise(signal_number);
}

void on_terminating_signal(int signal_number) {
  const int saved_errno = errno;
  die_of(signal_number);
  errno = saved_errno;
}

// A fault the processor raised happens again when the handler returns;
// any other signal has to be raised again.
bool happens_again(int signal_number, const siginfo_t* info) {
  const bool fault =
      signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGILL;
  return fault && info != nullptr && info->si_code > 0;
}

void on_crash(int signal_number, siginfo_t* info, void*) {
  restore_now(Wait::Bounded);
  // The handler from before (a sanitizer's, or the default) takes over.
  struct sigaction previous = g_previous[signal_number];
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &previous, nullptr);
  if (!happens_again(signal_number, info)) ::raise(signal_number);
}

void on_stop(int) {
  const int saved_errno = errno;
  restore_now(Wait::Bounded);
  std::signal(SIGTSTP, SIG_DFL);
  unblock(SIGTSTP);
  ::raise(SIGTSTP);
  // Continued, and SIGCONT's handler has put the terminal back in raw
  // mode; or not stopped at all (an orphaned process group cannot be), and
  // the terminal goes back to raw mode here.
  if (g_running && !g_applied) {
    apply_now();
    note(g_continued);
  }
  struct sigaction action {};
  action.sa_handler = &on_stop;
  action.sa_flags = SA_ONSTACK;
  sigfillset(&action.sa_mask);
  ::sigaction(SIGTSTP, &action, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  if (g_running) {
    apply_now();
    note(g_continued);
  }
  errno = saved_errno;
}

void on_resize(int) { note(g_resized); }

void install(int signal_number, void (*handler)(int), bool keep_ignored) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_ONSTACK;
  sigfillset(&action.sa_mask);
  ::sigaction(signal_number, nullptr, &g_previous[signal_number]);
  // A signal ignored from the start (nohup, a background job) stays ignored.
  if (keep_ignored && g_previous[signal_number].sa_handler == SIG_IGN) return;
  ::sigaction(signal_number, &action, nullptr);
}

// A signal is taken over only from its default action: one ignored from
// the start (nohup, a background job) stays ignored, and a handler of
// someone else's (a profiler's SIGPROF) stays theirs.
void take_over(int signal_number) {
  struct sigaction before {};
  ::sigaction(signal_number, nullptr, &before);
  if ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL) return;
  install(signal_number, &on_terminating_signal, false);
}

void use_alternate_stack() {
#ifndef __EMSCRIPTEN__  // WebAssembly has no signal stacks: a stack that overflows there traps
  // One there already (a sanitizer's) serves as well.
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  // Room for the handlers on a stack of their own, so that a run whose
  // stack has overflowed is put back too.
  alignas(16) static char stack[64 * 1024];
  stack_t ours{};
  ours.ss_sp = stack;
  ours.ss_size = sizeof stack;
  ::sigaltstack(&ours, nullptr);
#endif
}

void end_at_exit() { end({}); }

void install_handlers() {
  // Without the pipe the flags are still taken at the next look.
  if (::pipe2(g_signals, O_CLOEXEC | O_NONBLOCK) != 0) g_signals[0] = g_signals[1] = -1;
  use_alternate_stack();
  for (int s : kTerminatingSignals) take_over(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) take_over(s);
  for (int s : kCrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = &on_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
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

Signals take_signals() {
  char drained[64];
  while (g_signals[0] >= 0 && ::read(g_signals[0], drained, sizeof drained) > 0) {
  }
  Signals signals;
  if (g_resized) {
    g_resized = 0;
    signals.resized = true;
  }
  if (g_continued) {
    g_continued = 0;
    signals.continued = true;
  }
  return signals;
}

int signals_descriptor() { return g_signals[0]; }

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
