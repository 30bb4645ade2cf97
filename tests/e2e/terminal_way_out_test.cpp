// Every way a terminal run can end besides its own: a signal of any kind,
// a stack that overflows, a file size limit, memory or a thread that cannot
// be had, a terminal that hangs up. Each run has a raw pseudo-terminal of
// its own; whatever ends it, the terminal gets its modes and its normal
// screen back, and what the layer says comes once, after that.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/pty_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using symulacje::testing::PtyOptions;
using symulacje::testing::PtyRun;

// AddressSanitizer's own handler reports a fault after ours has put the
// terminal back, and exits with 1.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const std::string kGieldaPrompt = "Wprowadz nazwe 1 firmy";
const std::string kHarmonogram = "2\r4\r30\r50\r40\r50\r\r";
// What leaves the screen as the run found it: autowrap and the cursor back,
// then the normal screen.
const std::string kPutBack = "\x1b[?7h\x1b[?25h\x1b[?1049l";

// Words that run the program in a shell that first changes its limits (no
// core files, whatever else `limits` says).
std::vector<std::string> under_limits(const std::string& limits) {
  return {"sh", "-c", "ulimit -c 0; " + limits + "\nexec \"$@\"", "sh"};
}

fs::path fresh(const std::string& name) {
  const fs::path path = fs::temp_directory_path() / ("symulacje-way-out-" + std::to_string(::getpid())) / name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

// The screen was taken and given back, and the terminal has the modes it
// started with. Returns where in the output the screen was given back.
std::size_t expect_put_back(const PtyRun& run, const std::string& what) {
  const std::string& out = run.output();
  const auto taken = out.rfind("\x1b[?1049h");
  EXPECT_NE(taken, std::string::npos) << what << ": the screen was never taken";
  const auto given_back = out.find(kPutBack, taken == std::string::npos ? 0 : taken);
  EXPECT_NE(given_back, std::string::npos) << what << ": the screen was not given back";
  EXPECT_TRUE(symulacje::testing::same_modes(run.modes(), symulacje::testing::fresh_terminal_modes()))
      << what << ": the terminal's modes were not put back";
  return given_back;
}

class TerminalWayOut : public ::testing::Test {
 protected:
  void SetUp() override { SYMULACJE_SKIP_UNDER_LAUNCHER("this test runs the program on a terminal here"); }
};

// Every signal whose default action ends a process, but SIGPIPE and SIGXFSZ,
// which a run ignores so that the write that meets them fails in order
// (tested with a reader that closes early and a file size limit), and
// SIGKILL, which no program can answer.
std::vector<int> ending_signals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

TEST_F(TerminalWayOut, EverySignalThatEndsARunPutsTheTerminalBackFirstAndEndsItSo) {
  struct Case {
    int signal;
    // The terminal's output suspended (tcflow) before the signal: the bytes
    // that put the screen back can never be written, and the run must end
    // all the same.
    bool output_suspended;
  };
  std::vector<Case> cases;
  for (int s : ending_signals()) cases.push_back({s, false});
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) cases.push_back({s, true});

  // All at once: each waits at its first prompt for its signal, and those
  // whose output is suspended wait out their bounded restore together.
  std::vector<std::unique_ptr<PtyRun>> runs;
  PtyOptions options;
  options.before = under_limits("");
  for (std::size_t i = 0; i < cases.size(); ++i) runs.push_back(std::make_unique<PtyRun>("gielda", options));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    PtyRun& run = *runs[i];
    ASSERT_TRUE(run.wait_for(kGieldaPrompt)) << strsignal(c.signal);
    if (c.output_suspended) {
      const int terminal = ::open(run.terminal_path().c_str(), O_RDWR | O_NOCTTY);
      ASSERT_GE(terminal, 0);
      ASSERT_EQ(::tcflow(terminal, TCOOFF), 0);
      // The terminal stays suspended without us; with our side of it open,
      // its end would never show.
      ::close(terminal);
    }
    ASSERT_EQ(::kill(run.pid(), c.signal), 0);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    PtyRun& run = *runs[i];
    const std::string what = std::string(strsignal(c.signal)) + (c.output_suspended ? ", output suspended" : "");
    const auto status = run.finish(10s);
    ASSERT_TRUE(status) << what << ": the run did not end";
    const bool sanitizer_reports = kSanitized && (c.signal == SIGSEGV || c.signal == SIGBUS || c.signal == SIGFPE);
    if (sanitizer_reports) {
      EXPECT_EQ(status->code, 1) << what;
    } else {
      EXPECT_EQ(status->signal, c.signal) << what << " (exit status " << status->code << ")";
    }
    if (c.output_suspended) {
      EXPECT_TRUE(symulacje::testing::same_modes(run.modes(), symulacje::testing::fresh_terminal_modes())) << what;
    } else {
      expect_put_back(run, what);
    }
  }
}

TEST_F(TerminalWayOut, AStackThatOverflowsPutsTheTerminalBack) {
  PtyOptions options;
  options.before = under_limits("ulimit -s 1024");
  options.env = {{"LAYER_PROBE", "stack-overflow"}};
  PtyRun run("layer_probe", options);
  const auto status = run.finish();
  ASSERT_TRUE(status);
  if (kSanitized) {
    EXPECT_EQ(status->code, 1);
  } else {
    EXPECT_EQ(status->signal, SIGSEGV) << "exit status " << status->code;
  }
  expect_put_back(run, "a stack overflow");
}

// A snapshot past the file size limit fails as any write that cannot be
// made does: the run goes on to its end, and says so once the screen is
// back; nothing half-written is left.
TEST_F(TerminalWayOut, AFileSizeLimitIsASnapshotFailureSaidAfterTheRun) {
  const fs::path snapshots = fresh("file-size");
  PtyOptions options;
  options.before = under_limits("ulimit -f 1");
  options.env = {{"SYMULACJE_SNAPSHOTS", snapshots.string()}};
  options.errors = PtyOptions::Errors::Terminal;
  PtyRun run("stopnie", options);
  ASSERT_TRUE(run.wait_for("Podaj ocen"));
  run.type("4\r");
  ASSERT_TRUE(run.wait_for("Otrzyma"));
  run.type("\r");
  const auto status = run.finish();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 3);
  const std::size_t given_back = expect_put_back(run, "a file size limit");
  const std::string after = run.output().substr(std::min(given_back, run.output().size()));
  const std::string message =
      "stopnie: cannot write the snapshot " + (snapshots / "001.txt").string() + ": File too large";
  EXPECT_NE(after.find(message), std::string::npos) << ::testing::PrintToString(after);
  EXPECT_EQ(std::count(after.begin(), after.end(), ':'), std::count(message.begin(), message.end(), ':'))
      << "one message: " << ::testing::PrintToString(after);
  EXPECT_TRUE(fs::is_empty(snapshots));
}

// Under limits on the address space from too small to start to enough,
// every run ends in order: at start with status 2, later with 4 and the
// screen back first, or normally. None ends by a signal or an abort.
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's own memory is far past any such limit
TEST_F(TerminalWayOut, MemoryThatRunsOutEndsTheRunInOrderWithTheTerminalBack) {
  SYMULACJE_SKIP_WITHOUT("prlimit");
  std::vector<long> limits;
  for (long limit = 6'000'000; limit <= 12'000'000; limit += 250'000) limits.push_back(limit);
  std::vector<std::unique_ptr<PtyRun>> runs;
  for (long limit : limits) {
    PtyOptions options;
    options.before = {"prlimit", "--as=" + std::to_string(limit)};
    options.errors = PtyOptions::Errors::Terminal;
    runs.push_back(std::make_unique<PtyRun>("harmonogram", options));
    runs.back()->type(kHarmonogram);
  }
  int ran_out = 0;
  for (std::size_t i = 0; i < limits.size(); ++i) {
    PtyRun& run = *runs[i];
    const std::string what = "address space " + std::to_string(limits[i]);
    const auto status = run.finish();
    ASSERT_TRUE(status) << what;
    EXPECT_EQ(status->signal, 0) << what;
    const std::string& out = run.output();
    EXPECT_EQ(out.find("terminate called"), std::string::npos) << what;
    // The loader could not map the program: no run of ours at all.
    if (status->code == 127) continue;
    if (status->code == 0) continue;
    if (status->code == 4) {
      ++ran_out;
      const std::size_t given_back = expect_put_back(run, what);
      EXPECT_NE(out.find("harmonogram: out of memory\r\n", given_back), std::string::npos)
          << what << ": " << ::testing::PrintToString(out.substr(std::min(given_back, out.size())));
    } else {
      EXPECT_EQ(status->code, 2) << what;
      EXPECT_NE(out.find("harmonogram: not enough memory to start"), std::string::npos) << what;
    }
  }
  EXPECT_GT(ran_out, 0) << "no limit let the run start and then ran out";
}
#endif

// A thread the run needs (the one that watches the terminal while a display
// is asked something) that cannot be started ends the run with status 4,
// said once the screen is back.
TEST_F(TerminalWayOut, AThreadThatCannotBeStartedEndsTheRunInOrder) {
  SYMULACJE_SKIP_UNLESS_ROOT("to run as another user with a limit of one process");
  SYMULACJE_SKIP_WITHOUT("setpriv", "prlimit");
  PtyOptions options;
  // The limit counts every process of nobody's, the run among them.
  options.before = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "prlimit", "--nproc=1"};
  // A display that is not there: the watch starts before the window is tried.
  options.env = {{"DISPLAY", ":1023"}, {"ASAN_OPTIONS", symulacje::testing::asan_options_with("detect_leaks=0")}};
  options.errors = PtyOptions::Errors::Terminal;
  // A copy nobody can run wherever the build is (a clone under /root).
  const symulacje::testing::ProgramsWithout programs("", {"harmonogram"});
  PtyRun run(programs / "harmonogram", options);
  // Up to the chart's key wait, where the watch starts as the chart is shown.
  run.type(kHarmonogram.substr(0, kHarmonogram.size() - 1));
  const auto status = run.finish(10s);
  ASSERT_TRUE(status) << "the run went on without its thread";
  EXPECT_EQ(status->code, 4);
  const std::size_t given_back = expect_put_back(run, "no thread");
  const std::string after = run.output().substr(std::min(given_back, run.output().size()));
  EXPECT_NE(after.find("harmonogram: cannot start a thread: Resource temporarily unavailable\r\n"), std::string::npos)
      << ::testing::PrintToString(after);
}

// A terminal that hangs up under a run that ignores SIGHUP (nohup): the
// failed write ends the run, and the farewell that fails the same way on
// the way out is not said again.
TEST_F(TerminalWayOut, ATerminalThatHangsUpIsSaidOnce) {
  PtyOptions options;
  options.before = {"sh", "-c", "trap '' HUP\nexec \"$@\"", "sh"};
  options.errors = PtyOptions::Errors::Pipe;
  PtyRun run("gielda", options);
  ASSERT_TRUE(run.wait_for(kGieldaPrompt));
  run.hang_up();
  const auto status = run.finish();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 3);
  EXPECT_EQ(run.errors(), "gielda: cannot write to the terminal: Input/output error\n");
}

}  // namespace
