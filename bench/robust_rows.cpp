// 6. What a program costs while it waits for a key, on each device, and
// 7. how soon a run ends once its display has gone.
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "bench/idle.hpp"
#include "bench/rows.hpp"
#include "support/xvfb.hpp"

namespace symulacje::bench {
namespace {

namespace fs = std::filesystem;

// Over 10 s the 0.1 % goal allows 10 ms of CPU.
constexpr auto kWait = 10s;
constexpr double kIdleGoalPercent = 0.1;
constexpr double kEndGoalSeconds = 1.0;
// Six answers, each ended by a carriage return, which is what the Enter key sends to a program
// reading raw keys.
const std::string kChartDialogue = "2\r4\r30\r50\r40\r50\r";

// A snapshot directory of the run's own, removed afterwards.
struct Scratch {
  fs::path dir;
  Scratch() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/symulacje-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
  }
  ~Scratch() { fs::remove_all(dir); }
};

// Polls every 10 ms and gives up when the limit passes or the child exits. The file is looked for
// first, so one already written counts even if the child has since gone.
bool wait_for(const fs::path& file, const Child& child, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!fs::exists(file)) {
    if (Clock::now() >= end || !child.running()) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

struct Waiting {
  std::string label;
  std::string program;
  bool terminal;       // a pseudo-terminal as standard input and output
  bool needs_display;  // run on the harness's Xvfb
  Environment env;
  std::string typed;     // what brings the run to its key wait
  std::string snapshot;  // written at that key wait; empty: wait for quiet
  // Looked for in the child's error output when a run does not settle; a match makes the row
  // unavailable instead of failed.
  std::vector<std::string> missing_messages;
};

// Brings one program to its key wait, lets it settle, then compares the CPU time it uses over
// kWait with the wall time. A run that exits or never goes quiet gives an unavailable or failed
// row, never a percentage.
Row idle_row(const Options& o, const Waiting& w, const std::string& display, const std::string& no_display) {
  const std::string name = "6. key wait CPU, " + w.label;
  const std::string goal = "< " + fixed(kIdleGoalPercent, 1) + " %";
  if (w.needs_display && display.empty()) return unavailable(name, goal, no_display);
  Scratch scratch;
  Launch launch;
  launch.path = o.bin + "/" + w.program;
  launch.terminal = w.terminal;
  launch.environment = with(base_environment(), w.env);
  launch.environment.push_back({"SYMULACJE_SNAPSHOTS", scratch.dir.string()});
  launch.environment.push_back({"DISPLAY", w.needs_display ? std::optional(display) : std::nullopt});
  progress("waiting at a key: " + w.label);
  Child child(launch);
  if (w.terminal) child.wait_for_raw_mode(20s);
  if (!w.typed.empty()) child.write(w.typed);
  // Each wait below runs only if the one before succeeded, so a run that missed its snapshot is
  // not watched for quiet as well.
  bool waiting = true;
  if (!w.snapshot.empty()) waiting = wait_for(scratch.dir / w.snapshot, child, 30s);
  // Settled: the first frame drawn, the window mapped.
  if (waiting) waiting = wait_until_idle(child, 0ns, 500ms, 30s).has_value();
  if (!waiting || !child.running()) {
    // Byte 3 is Ctrl-C, sent to end a terminal run before its error output is read.
    child.write(w.terminal ? "\x03" : "");
    child.wait(5s);
    if (const auto m = missing_device(child.error_output(), w.missing_messages)) return unavailable(name, goal, *m);
    return {name, "failed (the run never settled at its key wait: " + one_line(child.error_output()) + ")", goal, "",
            ""};
  }
  const std::uint64_t before = child.cpu_ns();
  const auto start = Clock::now();
  std::this_thread::sleep_for(kWait);
  // A difference of two readings, so the CPU spent on starting up and drawing is left out.
  const std::uint64_t used = child.cpu_ns() - before;
  const double elapsed = seconds(Clock::now() - start);
  ::kill(child.pid(), SIGKILL);
  child.wait(5s);
  // Nanoseconds to seconds, then a share of the wall time: 5,000,000 ns over 10 s is 0.005 / 10 *
  // 100 = 0.05 %, shown as "0.050 %" and met.
  const double percent = static_cast<double>(used) / 1e9 / elapsed * 100;
  return {name, fixed(percent, 3) + " %", goal, percent < kIdleGoalPercent ? "met" : "MISSED",
          fixed(static_cast<double>(used) / 1e6, 1) + " ms of CPU in " + fixed(elapsed, 1) + " s"};
}

// The X server killed while a run waits at its chart: seconds from the kill
// to the run's end.
Row display_lost_row(const Options& o, const std::string& label, const Environment& env, int rounds) {
  const std::string name = "7. display killed → run ended, " + label;
  const std::string goal = "< " + fixed(kEndGoalSeconds, 0) + " s";
  if (!BENCH_HAVE_WINDOW) return unavailable(name, goal, "no window device in this build");
  std::vector<double> times;
  std::string problem;
  // The first problem ends the rounds, and the row then reports that problem instead of a median
  // of the rounds already timed.
  for (int round = 0; round < rounds && problem.empty(); ++round) {
    progress("killing the display under " + label + " " + std::to_string(round + 1) + "/" + std::to_string(rounds));
    // A new server each round, as the round ends by killing it. Locals are destroyed in reverse
    // order, so the child goes first, then its snapshot directory, then the server.
    std::unique_ptr<testing::Xvfb> xvfb;
    try {
      xvfb = std::make_unique<testing::Xvfb>();
    } catch (const std::runtime_error& e) {
      return unavailable(name, goal, e.what());
    }
    // Must be fresh each round: a 002.png left by the round before would satisfy wait_for before
    // this chart was drawn.
    Scratch scratch;
    Launch launch;
    launch.path = o.bin + "/harmonogram";
    launch.terminal = true;
    launch.environment = with(base_environment(), env);
    launch.environment.push_back({"SYMULACJE_SNAPSHOTS", scratch.dir.string()});
    launch.environment.push_back({"DISPLAY", xvfb->display()});
    Child child(launch);
    child.wait_for_raw_mode(20s);
    child.write(kChartDialogue);
    // The snapshot shows that the run has reached its chart, and the quiet stretch that it has
    // stopped computing. Killing the display earlier would time the rest of the drawing too.
    if (!wait_for(scratch.dir / "002.png", child, 30s) || !wait_until_idle(child, 0ns, 300ms, 30s)) {
      problem = "the chart never showed: " + one_line(child.error_output());
      break;
    }
    // Read before the kill, so that the time of the kill itself is counted.
    const auto killed = Clock::now();
    ::kill(xvfb->pid(), SIGKILL);
    const Exit e = child.wait(20s);
    // Status 3 is the one ending accepted here. Any other, a clean 0 included, fails the row, so a
    // run that stopped for another reason is not timed.
    if (e.status != 3) {
      problem = "exit status " + std::to_string(e.status) + (e.signal ? ", signal " + std::to_string(e.signal) : "");
      break;
    }
    times.push_back(seconds(e.at - killed));
  }
  if (!problem.empty()) return {name, "failed (" + problem + ")", goal, "", ""};
  // Kept in seconds for the goal and shown in milliseconds: 0.25 reads "250 ms" and meets the goal
  // of 1 s.
  const double t = median(times);
  return {name, fixed(t * 1e3, 0) + " ms", goal, t < kEndGoalSeconds ? "met" : "MISSED",
          "median of " + std::to_string(times.size()) + " kills, the run at its chart's key wait"};
}

}  // namespace

// Gives one idle row for each entry of `waits`, then two rows for the lost display. The idle rows
// share a single Xvfb, while display_lost_row starts servers of its own to kill.
std::vector<Row> robustness_rows(const Options& o) {
  std::vector<Row> rows;
  std::unique_ptr<testing::Xvfb> xvfb;
  std::string no_display = BENCH_HAVE_WINDOW ? "" : "no window device in this build";
  if (no_display.empty()) {
    try {
      xvfb = std::make_unique<testing::Xvfb>();
    } catch (const std::runtime_error& e) {
      // A server that fails to start does not end the benchmark: the message becomes the reason
      // shown on each idle row that needs a display, and the others are still measured.
      no_display = e.what();
    }
  }
  const std::vector<std::string> no_terminal = {"this build has no terminal device"};
  const std::vector<std::string> no_window = {"this build has no window device", "SYMULACJE_DEVICE=window:"};
  // clang-format off
  const Waiting waits[] = {
      {"headless, at a prompt", "gielda", false, false, {{"SYMULACJE_DEVICE", "headless"}}, "", "", {}},
      {"terminal, pty, at a prompt", "gielda", true, false, {{"SYMULACJE_DEVICE", "terminal"}}, "", "", no_terminal},
      {"window, Xvfb, at a prompt (cursor blinking)", "gielda", false, true, {{"SYMULACJE_DEVICE", "window"}}, "", "",
       no_window},
      {"window from a pty, Xvfb, at the chart", "harmonogram", true, true, {{"SYMULACJE_DEVICE", "window"}},
       kChartDialogue, "002.png", no_window},
      {"terminal with a chart window, pty, Xvfb", "harmonogram", true, true, {{"SYMULACJE_DEVICE", "terminal"}},
       kChartDialogue, "002.png", no_terminal},
  };
  // clang-format on
  const std::string display = xvfb ? xvfb->display() : "";
  for (const Waiting& w : waits) {
    if (!fs::exists(o.bin + "/" + w.program)) {
      // Name and goal are spelled as idle_row builds them, so they must change together with it
      // and with kIdleGoalPercent.
      rows.push_back(unavailable("6. key wait CPU, " + w.label, "< 0.1 %", w.program + " not built"));
      continue;
    }
    rows.push_back(idle_row(o, w, display, no_display));
  }
  // At most three kills for each row, however many rounds the options ask for.
  const int rounds = std::min(o.rounds, 3);
  rows.push_back(display_lost_row(o, "window run", {{"SYMULACJE_DEVICE", "window"}}, rounds));
  rows.push_back(display_lost_row(o, "terminal run's chart window", {{"SYMULACJE_DEVICE", "terminal"}}, rounds));
  return rows;
}

}  // namespace symulacje::bench
