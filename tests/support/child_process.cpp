/*
 * Starts a child with its streams, environment and signals arranged, then waits for it, kills it
 * or runs it to its end. The constructor turns the Command into a list of Steps, which posix_spawn
 * or, for a traced child, a forked copy carries out in order before the exec. A Descriptors guard
 * owns the new descriptors until the start succeeds; after that ChildProcess owns our ends. Once
 * the child is reaped, status_ holds its end, and wait and kill answer from it instead of touching
 * a pid that may be in use again. run_to_end drives all of this with one poll loop.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace symulacje::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The error number is a parameter because posix_spawn returns its error instead of setting errno.
[[noreturn]] void fail(const std::string& what, int error = errno) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

// Signals the child starts with at their default action, whatever we do
// with them: a test harness ignores SIGPIPE, say, and an ignored signal
// would stay ignored across the exec.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT,  SIGQUIT, SIGTERM, SIGHUP,  SIGTSTP,
                                   SIGTTIN, SIGTTOU, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2};

// One step of connecting the child's descriptors, done in the child before
// its exec.
struct Step {
  int fd;
  int from;          // dup2(from, fd), or else (-1):
  std::string path;  // open(path, flags) as fd
  int flags;

  static Step copy(int from, int fd) { return {fd, from, {}, 0}; }
  static Step open(const std::string& path, int flags, int fd) { return {fd, -1, path, flags}; }
};

// Inherited entries that the command changes are dropped first and the set values appended after,
// so a removal is simply a name that is not added back: with {"CI", nullopt}, an inherited CI=true
// disappears.
std::vector<std::string> environment_for(const Command& command) {
  std::vector<std::string> list;
  const auto changed = [&](std::string_view entry) {
    // Whole names are compared, so a change to PATH leaves PATH_INFO alone.
    const std::string_view name = entry.substr(0, entry.find('='));
    for (const auto& change : command.environment)
      if (change.first == name) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!changed(*e)) list.emplace_back(*e);
  for (const auto& [name, value] : command.environment)
    if (value) list.push_back(name + "=" + *value);
  return list;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the exec. An
// empty list yields just the terminating null, that is argc 0.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> list;
  for (auto& s : strings) list.push_back(s.data());
  list.push_back(nullptr);
  return list;
}

// Gives a descriptor that polls readable once the process ends, or -1 where the kernel refuses;
// wait then falls back to asking repeatedly.
int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Only the matching field is set: an exit with 3 gives code 3 and signal 0, a SIGKILL gives code
// -1 and signal 9.
ExitStatus decode(int status) {
  ExitStatus e;
  if (WIFEXITED(status)) e.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
  return e;
}

// The descriptors made for a child: the child's ends are closed here once
// it has started, ours too when it could not be started.
struct Descriptors {
  // A constructor that throws never gets its object's destructor run, so until `started` is set
  // these are closed here and not by ~ChildProcess.
  std::vector<int> ours;
  std::vector<int> theirs;
  bool started = false;
  Descriptors() = default;
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;
  ~Descriptors() {
    for (int fd : theirs) ::close(fd);
    if (!started)
      for (int fd : ours) ::close(fd);
  }
};

}  // namespace

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t begin = 0;
  // With "/a:/b" the entries are [0,2) and [3,5); begin then becomes 6, past the size of 5, and
  // the loop ends.
  while (begin <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', begin), dirs.size());
    const std::string candidate = dirs.substr(begin, end - begin) + "/" + name;
    // Empty entries are skipped, not taken as the current directory.
    if (end > begin && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return "";
}

ChildProcess::ChildProcess(const Command& command) {
  // A child that stops reading must not end us when we write to it.
  static const bool pipe_signal_ignored = (::signal(SIGPIPE, SIG_IGN), true);
  (void)pipe_signal_ignored;
  if (command.argv.empty()) throw std::runtime_error("no program to start");
  const std::string program =
      command.argv[0].find('/') != std::string::npos ? command.argv[0] : find_on_path(command.argv[0]);
  if (program.empty()) throw std::runtime_error(command.argv[0] + " is not on PATH");
  std::vector<std::string> arg_strings = command.argv;
  // The program to execute is already resolved, so this changes only the name the child sees.
  if (command.argv0) arg_strings[0] = *command.argv0;
  if (command.no_arguments) arg_strings.clear();
  std::vector<char*> argv = pointers(arg_strings);
  std::vector<std::string> env_strings = environment_for(command);
  std::vector<char*> envp = pointers(env_strings);

  Descriptors fds;
  std::vector<Step> steps;
  int* ours[3] = {&input_, &output_, &error_};
  const auto connect = [&](int fd, const Stream& stream) {
    switch (stream.kind) {
      case Stream::Kind::Inherit: break;
      case Stream::Kind::Null: steps.push_back(Step::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, fd)); break;
      case Stream::Kind::File:
        steps.push_back(Step::open(stream.file.string(), fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, fd));
        break;
      case Stream::Kind::Descriptor: steps.push_back(Step::copy(stream.descriptor, fd)); break;
      case Stream::Kind::Pipe: {
        int ends[2];
        // Close-on-exec keeps the pipe out of other children; one that held a copy of the write
        // end would keep the reader from seeing the end. The child's own copy, made by dup2, does
        // not inherit the flag.
        if (::pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
        // Standard input flows towards the child, so there our end is the writing one.
        const int mine = fd == 0 ? ends[1] : ends[0], child = fd == 0 ? ends[0] : ends[1];
        fds.ours.push_back(mine);
        fds.theirs.push_back(child);
        *ours[fd] = mine;
        steps.push_back(Step::copy(child, fd));
        break;
      }
    }
  };
  bool new_session = false;
  if (command.terminal) {
    int master = -1, slave = -1;
    winsize size{command.terminal->rows, command.terminal->columns, command.terminal->pixel_width,
                 command.terminal->pixel_height};
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    fds.ours.push_back(master);
    fds.theirs.push_back(slave);
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) fail("ptsname_r");
    // Opened by a session leader without a terminal, it becomes the
    // child's controlling terminal.
    new_session = true;
    // This step comes first because the next ones copy descriptor 0.
    steps.push_back(Step::open(name, O_RDWR, 0));
    steps.push_back(Step::copy(0, 1));
    if (command.error.kind == Stream::Kind::Inherit) steps.push_back(Step::copy(0, 2));
    input_ = master;
    // A second descriptor for the same side lets input_ and output_ be closed separately. Closing
    // just one does not hang up the terminal. The minimum of 3 keeps it clear of the standard
    // streams.
    output_ = ::fcntl(master, F_DUPFD_CLOEXEC, 3);
    fds.ours.push_back(output_);
  } else {
    connect(0, command.input);
    connect(1, command.output);
  }
  connect(2, command.error);
  // These run after the standard streams are connected, so a source number that an earlier step
  // replaced means the replacement.
  for (const auto& [from, to] : command.descriptors) steps.push_back(Step::copy(from, to));

  sigset_t defaults, empty;
  sigemptyset(&defaults);
  // A signal mask survives the exec, so the child is given an empty one.
  sigemptyset(&empty);
  for (int s : kDefaultSignals) sigaddset(&defaults, s);

  if (!command.traced) {
    // posix_spawn copies nothing of the parent, so a start costs the
    // program and not the harness.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const Step& s : steps) {
      if (s.from >= 0)
        posix_spawn_file_actions_adddup2(&actions, s.from, s.fd);
      else
        posix_spawn_file_actions_addopen(&actions, s.fd, s.path.c_str(), s.flags, 0644);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    // posix_spawn applies attributes before file actions, so the session exists by the time the
    // terminal is opened.
    if (new_session) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    const int error = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) fail("cannot start " + program, error);
    fds.started = true;
    return;
  }

  // A tracee must ask for it itself, so this child is forked; from the fork
  // to the exec it does only what is safe in a copy of a threaded process.
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    if (new_session) ::setsid();
    for (const Step& s : steps) {
      if (s.from >= 0) {
        ::dup2(s.from, s.fd);
      } else {
        const int f = ::open(s.path.c_str(), s.flags, 0644);
        // open returns the lowest free number, which may already be the wanted one; closing it
        // then would lose the stream.
        if (f >= 0 && f != s.fd) {
          ::dup2(f, s.fd);
          ::close(f);
        }
      }
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int s : kDefaultSignals) ::sigaction(s, &action, nullptr);
    ::sigprocmask(SIG_SETMASK, &empty, nullptr);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  fds.started = true;
}

// A reaped pid may belong to another process by now, and a released child is the caller's to reap.
ChildProcess::~ChildProcess() {
  if (!released_ && !status_) kill();
  for (int fd : {input_, output_, error_})
    if (fd >= 0) ::close(fd);
}

void ChildProcess::close_input() {
  if (input_ < 0) return;
  ::close(input_);
  // The -1 makes a second call harmless and keeps the destructor from closing a number that has
  // since been reused.
  input_ = -1;
}

void ChildProcess::close_output() {
  if (output_ < 0) return;
  ::close(output_);
  output_ = -1;
}

bool ChildProcess::running() const {
  if (status_) return false;
  // With WNOHANG, si_pid stays 0 while the child runs. WNOWAIT leaves an ended child for waitpid
  // to reap.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

std::optional<ExitStatus> ChildProcess::wait(std::chrono::milliseconds limit) {
  if (status_) return status_;
  const auto deadline = Clock::now() + limit;
  const int pidfd = pidfd_open(pid_);
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    int ready;
    do {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // A negative timeout would make poll wait forever, so a passed deadline becomes 0, a single
      // look. After an interruption the remaining time is worked out afresh, so signals do not
      // stretch the limit.
      ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
    } while (ready < 0 && errno == EINTR);
    ::close(pidfd);
    // Nothing has been reaped here, so the caller may wait again or kill.
    if (ready == 0) return std::nullopt;
  } else {
    while (running()) {
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = decode(status);
  return status_;
}

// A child that ended unnoticed is still a zombie: the signal does nothing to it and waitpid
// returns its real exit, so the result need not show SIGKILL.
ExitStatus ChildProcess::kill() {
  if (status_) return *status_;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = decode(status);
  return *status_;
}

Completed run_to_end(Command command, std::string_view input, std::chrono::milliseconds limit) {
  command.input = Stream::pipe();
  command.output = Stream::pipe();
  // A terminal would take the place of the pipes just requested.
  command.terminal.reset();
  Completed result;
  ChildProcess child(command);
  ::fcntl(child.input(), F_SETFL, O_NONBLOCK);
  if (input.empty()) child.close_input();
  // These turn to -1 when a stream ends, and poll ignores negative descriptors. Without a pipe for
  // standard error, err is -1 from the start.
  int out = child.output(), err = child.error();
  const auto deadline = Clock::now() + limit;
  while (out >= 0 || err >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      result.timed_out = true;
      child.kill();
      break;
    }
    pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {child.input(), POLLOUT, 0}};
    // A failed poll is simply tried again; the deadline check above still bounds the loop.
    if (::poll(fds, 3, static_cast<int>(std::min<long long>(left, 1000))) < 0) continue;
    const auto take = [](int& fd, std::string& text, short revents) {
      if (fd < 0 || revents == 0) return;
      char buffer[65536];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0)
        text.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        fd = -1;
    };
    take(out, result.out, fds[0].revents);
    take(err, result.err, fds[1].revents);
    if (child.input() >= 0 && fds[2].revents != 0) {
      // The input end is non-blocking, so a long input cannot stall us while the child waits for
      // its output to be read. If 65,536 of 100,000 bytes are taken, the remaining 34,464 wait for
      // the next round.
      const ssize_t n = ::write(child.input(), input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) child.close_input();
    }
  }
  child.close_input();
  // After a timeout the status is already stored and returned at once; otherwise the child gets
  // what is left of the same limit.
  const auto status = child.wait(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
  result.status = status ? *status : child.kill();
  // The child may have exited by itself just before the kill, and a timed-out run must not show
  // its exit code 0.
  if (result.timed_out) result.status.code = -1;
  return result;
}

}  // namespace symulacje::testing
