#include "devices/platform/child_program.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace symulacje {
namespace {

// Ignores the terminal's interrupt and quit signals for its lifetime.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_interrupt_);
    ::sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~IgnoredInterrupts() {
    ::sigaction(SIGINT, &saved_interrupt_, nullptr);
    ::sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

 private:
  struct sigaction saved_interrupt_ {};
  struct sigaction saved_quit_ {};
};

// Signals that ask this process to end, which the other program hears
// too: the process it runs then ends first, and this one after it (the
// terminal's interrupt reaches it by the terminal alone).
constexpr int kForwardedSignals[] = {SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_child = 0;
volatile std::sig_atomic_t g_forwarded = 0;

void forward(int signal_number) {
  const int saved_errno = errno;
  if (g_forwarded == 0) g_forwarded = signal_number;
  if (g_child > 0) ::kill(static_cast<pid_t>(g_child), signal_number);
  errno = saved_errno;
}

// Forwards the signals above to the child for its lifetime; they wait,
// blocked, until the child is there to hear them.
class ForwardedSignals {
 public:
  ForwardedSignals() {
    g_child = 0;
    g_forwarded = 0;
    sigemptyset(&signals_);
    for (int s : kForwardedSignals) sigaddset(&signals_, s);
    ::sigprocmask(SIG_BLOCK, &signals_, &saved_mask_);
    struct sigaction action {};
    action.sa_handler = &forward;
    action.sa_mask = signals_;
    for (std::size_t i = 0; i < std::size(kForwardedSignals); ++i)
      ::sigaction(kForwardedSignals[i], &action, &saved_[i]);
  }
  ~ForwardedSignals() {
    ::sigprocmask(SIG_BLOCK, &signals_, nullptr);
    g_child = 0;
    for (std::size_t i = 0; i < std::size(kForwardedSignals); ++i)
      ::sigaction(kForwardedSignals[i], &saved_[i], nullptr);
    ::sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  ForwardedSignals(const ForwardedSignals&) = delete;
  ForwardedSignals& operator=(const ForwardedSignals&) = delete;

  // The child is there: a signal that came meanwhile reaches it now.
  void started(pid_t pid) {
    g_child = pid;
    ::sigprocmask(SIG_UNBLOCK, &signals_, nullptr);
  }
  int forwarded() const { return g_forwarded; }

 private:
  sigset_t signals_{};
  sigset_t saved_mask_{};
  struct sigaction saved_[std::size(kForwardedSignals)]{};
};

}  // namespace

ChildResult run_child_program(const std::string& path, const std::string& name,
                              const std::vector<std::string>& environment) {
  const IgnoredInterrupts ignored;
  ForwardedSignals forwarded;

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child gets the signals' default actions back, and no blocked ones.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  // Ignored by this run, so that a closed pipe is told as EPIPE and a file
  // too large as EFBIG; the other program decides for itself.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  char* const argv[] = {const_cast<char*>(name.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return ChildResult{false, 0, error, 0};
  forwarded.started(pid);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return ChildResult{true, -1, errno, forwarded.forwarded()};
  }
  if (WIFSIGNALED(status)) return ChildResult{true, 128 + WTERMSIG(status), 0, forwarded.forwarded()};
  return ChildResult{true, WEXITSTATUS(status), 0, forwarded.forwarded()};
}

}  // namespace symulacje
