#include "devices/platform/display_probe.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#ifdef SYMULACJE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace symulacje::display_probe {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kAnswered = 'o';
constexpr char kRefused = 'r';
// A child that has not answered is looked at this often, in case it died
// without a word.
constexpr int kLookMs = 20;

struct Child {
  pid_t pid = -1;
  int answers = -1;  // our end of the pipe it answers on
  bool pending = false;
  bool reaped = false;
  Answer answer = Answer::Unasked;
};

#ifdef SYMULACJE_HAVE_X11
int end_child(Display*) { ::_exit(0); }
int ignore_error(Display*, XErrorEvent*) { return 0; }
#endif

// The first thing SDL asks of each display when it opens it: the X
// connection's setup, and a round trip to the Wayland compositor.
bool opens(const std::string& driver) {
  if (driver == "x11") {
#ifdef SYMULACJE_HAVE_X11
    // Xlib's own answer to a broken connection would be exit, which runs
    // the run's endings; its errors would be printed.
    XSetIOErrorHandler(&end_child);
    XSetErrorHandler(&ignore_error);
    return XOpenDisplay(nullptr) != nullptr;
#endif
  }
  if (driver == "wayland") {
    // Loaded as SDL loads it.
    void* library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    using Connect = void* (*)(const char*);
    using Roundtrip = int (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(library, "wl_display_connect"));
    const auto roundtrip = reinterpret_cast<Roundtrip>(::dlsym(library, "wl_display_roundtrip"));
    if (connect == nullptr || roundtrip == nullptr) return false;
    void* display = connect(nullptr);
    return display != nullptr && roundtrip(display) >= 0;
  }
  return false;
}

// Ends a child: one that answered waits for it, its connection open.
void end(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The child: nothing of the run may happen in it. The run's handlers
// (which put the terminal back) are the defaults again, it writes nowhere
// but its answer, it never calls exit (which would run the run's own
// endings), and it outlives neither the run nor the patience.
[[noreturn]] void answer_as_child(const std::string& driver, int answers, pid_t parent,
                                  std::chrono::milliseconds patience) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &plain, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(0);
  ::alarm(static_cast<unsigned>(std::chrono::ceil<std::chrono::seconds>(patience).count()) + 1);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int nowhere = ::open("/dev/null", O_RDWR);
  if (nowhere >= 0)
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(nowhere, fd);
  const char answer = opens(driver) ? kAnswered : kRefused;
  (void)!::write(answers, &answer, 1);
  if (answer == kRefused) ::_exit(0);
  for (;;) ::pause();
}

void start(Child& child, const std::string& driver, std::chrono::milliseconds patience) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) answer_as_child(driver, ends[1], parent, patience);
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    return;
  }
  child.pid = pid;
  child.answers = ends[0];
  child.pending = true;
}

// Takes the child's answer if it has given one, or notes that it died
// without a word.
void look_at(Child& child, bool readable) {
  if (!readable) {
    int status = 0;
    if (::waitpid(child.pid, &status, WNOHANG) != child.pid) return;
    child.reaped = true;
    // Its answer may have come just before it died.
    ::fcntl(child.answers, F_SETFL, O_NONBLOCK);
  }
  char answer = 0;
  ssize_t n;
  do {
    n = ::read(child.answers, &answer, 1);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN && !child.reaped) return;
  child.answer = n == 1 && answer == kAnswered ? Answer::Answered : Answer::Refused;
  child.pending = false;
}

bool askable(const std::string& driver) {
#ifdef SYMULACJE_HAVE_X11
  if (driver == "x11") return true;
#endif
  return driver == "wayland";
}

// Whether SDL's choice among the drivers, tried in order, is known: the
// first that does not refuse has answered (or cannot be asked).
bool decided(const std::vector<Child>& children) {
  for (const Child& child : children) {
    if (child.pending) return false;
    if (child.answer == Answer::Answered || child.answer == Answer::Unasked) return true;
  }
  return true;
}

}  // namespace

Probe::Probe(const std::vector<std::string>& drivers, std::chrono::milliseconds patience) {
  std::vector<Child> children(drivers.size());
  {
    // No handler of the run's may run in a child before it has put them
    // away; the run's own signals wait the few microseconds meanwhile.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    for (std::size_t i = 0; i < drivers.size(); ++i)
      if (askable(drivers[i])) start(children[i], drivers[i], patience);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  const auto deadline = Clock::now() + patience;
  while (!decided(children)) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    std::vector<pollfd> descriptors;
    for (const Child& child : children)
      if (child.pending) descriptors.push_back(pollfd{child.answers, POLLIN, 0});
    if (::poll(descriptors.data(), descriptors.size(), static_cast<int>(std::min<long long>(left, kLookMs))) < 0 &&
        errno != EINTR)
      break;
    std::size_t next = 0;
    for (Child& child : children) {
      if (!child.pending) continue;
      const pollfd& p = descriptors[next++];
      look_at(child, (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0);
    }
  }

  const bool late = Clock::now() >= deadline;
  for (Child& child : children) {
    if (child.pending) child.answer = late ? Answer::Silent : Answer::Unasked;
    if (child.answers >= 0) ::close(child.answers);
    if (child.pid > 0 && !child.reaped) {
      if (child.answer == Answer::Answered) {
        children_.push_back(child.pid);
      } else {
        end(child.pid);
      }
    }
    answers_.push_back(child.answer);
  }
}

Probe::~Probe() {
  for (const pid_t pid : children_) end(pid);
}

}  // namespace symulacje::display_probe
