// A whole program run, headless, answering arbitrary bytes. Each input runs
// the program in a child process, so that every run starts from the
// program's zero state; the child hands its coverage back to the fuzzer.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int symulacje_program_main();

#include "fuzz/coverage_counters.hpp"

extern "C" void __sanitizer_set_death_callback(void (*callback)());

namespace {

// A sanitizer report in the child: a status no run ends with.
constexpr int kSanitizerStatus = 86;
// A run that does not end on its own within this time is a hang.
constexpr unsigned kTimeLimitSeconds = 20;

std::uint8_t* g_shared_counters = nullptr;

std::size_t counter_count() { return coverage_counters().size(); }

void child_finished() {
  if (g_shared_counters) std::memcpy(g_shared_counters, coverage_counters().data(), counter_count());
  // Ends here, before the fuzzer's own exit handler would call this exit a failure.
  _exit(0);
}

void sanitizer_died() { _exit(kSanitizerStatus); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SYMULACJE_DEVICE", "headless", 1);
  setenv("SYMULACJE_CLOCK", "0", 1);
  unsetenv("SYMULACJE_SNAPSHOTS");
  if (counter_count() > 0) {
    void* shared = mmap(nullptr, counter_count(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED) g_shared_counters = static_cast<std::uint8_t*>(shared);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int input = memfd_create("dialogue", 0);
  if (input < 0) return 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(input, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  lseek(input, 0, SEEK_SET);
  if (g_shared_counters) std::memset(g_shared_counters, 0, counter_count());

  // The program's own messages (an end of input, say) are shown only when
  // the run failed.
  const int messages = memfd_create("messages", 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input, 0);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (messages >= 0) dup2(messages, 2);
    __sanitizer_set_death_callback(&sanitizer_died);
    std::atexit(&child_finished);
    alarm(kTimeLimitSeconds);
    std::exit(symulacje_program_main());
  }
  close(input);
  int status = 0;
  waitpid(pid, &status, 0);
  if (g_shared_counters) {
    const auto own = coverage_counters();
    for (std::size_t i = 0; i < own.size(); ++i)
      if (g_shared_counters[i] > own[i]) own[i] = g_shared_counters[i];
  }
  const bool failed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerStatus);
  if (messages >= 0) {
    if (failed) {
      char buffer[4096];
      lseek(messages, 0, SEEK_SET);
      for (ssize_t n; (n = read(messages, buffer, sizeof buffer)) > 0;)
        fwrite(buffer, 1, static_cast<std::size_t>(n), stderr);
    }
    close(messages);
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "the program died of signal %d%s\n", WTERMSIG(status),
                 WTERMSIG(status) == SIGALRM ? " (it did not end in time)" : "");
    __builtin_trap();
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerStatus) {
    std::fprintf(stderr, "the program's run ended on a sanitizer report\n");
    __builtin_trap();
  }
  return 0;
}
