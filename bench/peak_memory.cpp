/*
 * Runs a program under ptrace and reads its peak memory from /proc while it is held at its exit
 * stop. The calling thread handles the stops, since ptrace obeys only the tracing thread. A second
 * thread empties the output so that a full pipe cannot block the child, and a third kills the
 * child if it takes too long.
 */
#include "bench/peak_memory.hpp"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace symulacje::bench {
namespace {

// The prefix match includes the colon, and strtol skips the blanks and stops at the unit, so
// "VmHWM:   1234 kB" gives 1234. An unopened file or an absent field gives -1.
long status_kib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

}  // namespace

PeakMemory peak_memory(const Launch& launch, std::string_view input) {
  PeakMemory peak;
  testing::Command command = command_for(launch);
  command.input = testing::Stream::pipe();
  command.terminal.reset();
  command.error = testing::Stream::null();
  // Stopped at the exec, so that the exit stop is asked for before the
  // program runs a single instruction of its own.
  command.traced = true;
  testing::ChildProcess child(command);
  // The tracer below waits for it.
  child.release();
  const pid_t pid = child.pid();
  std::thread drain([fd = child.output()] {
    char buffer[1 << 16];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
  });
  // However the child behaves, the measurement ends.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    // 3000 naps of 10 ms make about 30 s, and checking `done` between them keeps the join short.
    for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) ::kill(pid, SIGKILL);
  });
  // Also marks that the first stop, the one at the exec, has been handled.
  bool input_sent = false;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) {
      if (errno == EINTR) continue;
      peak.problem = "waitpid failed";
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (WIFSIGNALED(status)) peak.problem = "killed by signal " + std::to_string(WTERMSIG(status));
      break;
    }
    if (!WIFSTOPPED(status)) continue;
    int deliver = 0;
    if (!input_sent) {
      // The stop at the exec.
      ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
      std::string_view rest = input;
      while (!rest.empty()) {
        const ssize_t n = ::write(child.input(), rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      child.close_input();
      input_sent = true;
    } else if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak.kib = status_kib(pid, "VmHWM");
    } else {
      // Any other stop is a signal meant for the program: it is passed on at PTRACE_CONT, where 0
      // would swallow it.
      deliver = WSTOPSIG(status);
    }
    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  child.close_input();
  // Set before the join, or the watchdog would sleep out its full time.
  done = true;
  watchdog.join();
  drain.join();
  if (peak.kib < 0 && peak.problem.empty()) peak.problem = "no exit stop seen";
  return peak;
}

}  // namespace symulacje::bench
