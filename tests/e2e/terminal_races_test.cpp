// What comes while a picture is being written to a terminal: a resize, a
// stop and continue, the terminal's answer to what it is coming late. Each
// run has a pseudo-terminal of the test's own, read as slowly as the test
// likes, so that a signal can be sent while a frame is half written; what
// the run wrote is then shown on a real terminal (tmux) and compared with
// an undisturbed run's screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/terminal_tmux.hpp"
#include "support/program_run.hpp"
#include "support/pty_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using symulacje::testing::PtyOptions;
using symulacje::testing::PtyRun;
using symulacje::testing::StyledCell;
using symulacje::testing::StyledScreen;
using symulacje::testing::TerminalSize;
using symulacje::testing::TmuxScreen;

// A frame drawn whole begins by erasing the screen.
const std::string kWholeFrame = "\x1b[2J";

// A picture of 64 KiB or so a frame in direct colour, more than a
// pseudo-terminal holds unread: a run that writes one to a terminal that
// is not being read waits in the middle of it.
PtyOptions picture_options(TerminalSize size, std::vector<std::string> before = {}) {
  PtyOptions options;
  options.env = {
      {"LAYER_PROBE", "picture"}, {"COLORTERM", "truecolor"}, {"SYMULACJE_PICTURES", "blocks"}, {"LC_ALL", "C.UTF-8"}};
  // A shell takes its terminal for job control from its standard error.
  if (!before.empty()) options.errors = PtyOptions::Errors::Terminal;
  options.before = std::move(before);
  options.size = size;
  return options;
}

// Words that run the program as a job of a shell with job control, in a
// process group of its own, so that a stop stops it; the shell brings it
// back to the foreground at once after each of `stops` stops (fg), as a
// user would. The shell says so on the terminal's normal screen meanwhile;
// the program's own words go nowhere. (A loop would not do: a job stopped
// inside one ends the loop.)
std::vector<std::string> as_a_job(int stops) {
  std::string script = "set -m\n\"$@\" 2>/dev/null; s=$?\n";
  for (int i = 0; i < stops; ++i)
    script += "if [ \"$s\" = " + std::to_string(128 + SIGTSTP) + " ]; then fg >/dev/null; s=$?; fi\n";
  return {"bash", "-c", script + "exit \"$s\"", "bash"};
}

// The program's process: the run's own, or the one child of its shell.
pid_t program_pid(const PtyRun& run, bool under_a_shell) {
  if (!under_a_shell) return run.pid();
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::ifstream children("/proc/" + std::to_string(run.pid()) + "/task/" + std::to_string(run.pid()) + "/children");
    pid_t child = 0;
    if (children >> child) return child;
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// What a run wrote, and where in it its terminal was resized.
struct Written {
  std::string bytes;
  std::vector<std::pair<std::size_t, TerminalSize>> resizes;
};

// The screen a terminal of `size` shows after `written`.
StyledScreen screen_after(const Written& written, TerminalSize size) {
  TmuxScreen screen(size.columns, size.rows);
  std::size_t shown = 0;
  for (const auto& [at, to] : written.resizes) {
    screen.show(written.bytes.substr(shown, at - shown));
    screen.resize(to.columns, to.rows);
    shown = at;
  }
  screen.show(written.bytes.substr(shown));
  return screen.styled();
}

// Whether two rows look the same: the same characters in the same colours,
// but for the colour a blank would draw its character in. A blank erased
// at a row's end is one capture-pane gives no colours of.
bool looks_the_same(const std::vector<StyledCell>& a, const std::vector<StyledCell>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text) return false;
    if (a[i].cleared || b[i].cleared) continue;
    if (a[i].background != b[i].background) return false;
    if (a[i].text != " " && a[i].foreground != b[i].foreground) return false;
  }
  return true;
}

// The run's output up to its first picture's key wait, in full.
void wait_for_the_picture(PtyRun& run) {
  ASSERT_TRUE(run.wait_for("\u2580", 20s));
  run.read_until_quiet(300ms);
}

// A resize or a stop that comes while a frame is being written is acted on
// when the frame ends: the screen is drawn whole again, at once, without a
// key, however many come one after another, each during the frame the one
// before it brought. Three in a row: the first arrives at the key wait,
// the second during the frame that answers it, the third during the frame
// the second brought, drawn where the first two are already looked at.
TEST(TerminalRaces, AResizeOrAStopDuringAFrameIsActedOnWhenTheFrameEnds) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the runs here are started under a shell of the test's own");
  SYMULACJE_SKIP_WITHOUT("tmux", "bash");
  enum class Disturbance { Resize, Stop };
  struct Case {
    Disturbance disturbance;
    std::string name;
  };
  const Case cases[] = {{Disturbance::Resize, "resized"}, {Disturbance::Stop, "stopped and continued (Ctrl-Z, fg)"}};
  // Each a real change of size, and the last one to a terminal with room
  // for the picture twice as large.
  const TerminalSize sizes[] = {{160, 50}, {100, 30}, {160, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool stops = c.disturbance == Disturbance::Stop;
    const TerminalSize start{80, 25};
    const TerminalSize end = stops ? start : sizes[2];

    // Left to itself meanwhile, and read once the other run is done.
    PtyRun alone("layer_probe", picture_options(end));

    Written disturbed;
    PtyRun run("layer_probe", picture_options(start, stops ? as_a_job(3) : std::vector<std::string>{}));
    wait_for_the_picture(run);
    const pid_t program = program_pid(run, stops);
    ASSERT_GT(program, 0);
    std::size_t before = 0;
    for (int i = 0; i < 3; ++i) {
      before = run.output().size();
      if (stops) {
        ::kill(program, SIGTSTP);
      } else {
        run.resize(sizes[i].columns, sizes[i].rows);
        disturbed.resizes.emplace_back(before, sizes[i]);
      }
      if (i == 2) break;
      // Read until the frame it brought has begun, then no more: the run
      // is left writing it.
      ASSERT_TRUE(run.wait_for(kWholeFrame, 10s, before)) << "nothing drawn after disturbance " << i;
      std::this_thread::sleep_for(100ms);
    }
    run.read_until_quiet(1s);
    disturbed.bytes = run.output();
    run.type("\r");
    const auto status = run.finish();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);

    EXPECT_NE(disturbed.bytes.find(kWholeFrame, before), std::string::npos) << "the last disturbance was not acted on";

    Written undisturbed;
    wait_for_the_picture(alone);
    undisturbed.bytes = alone.output();
    alone.type("\r");
    EXPECT_TRUE(alone.finish());

    const auto expected = screen_after(undisturbed, end);
    const auto shown = screen_after(disturbed, start);
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    for (std::size_t row = 0; row < shown.size(); ++row) differing += looks_the_same(shown[row], expected[row]) ? 0 : 1;
    EXPECT_EQ(differing, 0) << "rows that differ from an undisturbed run's, of " << shown.size();
  }
}

// A terminal that answers the question what it is only after the 300 ms a
// run waits for the answer, while the run is ending: the run reads the
// answer off before it ends, never leaving it for the shell to read as if
// typed, and reads nothing past it. A forced sixel picture counts the late
// answer, which lists sixel, and is not said to have gone unseen.
TEST(TerminalRaces, ALateAnswerOfTheTerminalIsReadOffBeforeTheRunEnds) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the runs here are started under a shell of the test's own");
  // Only a run that may show sixel pictures asks.
  if (!fs::exists(symulacje::testing::program_directory() / "libsymulacje_sixel.so"))
    GTEST_SKIP() << "the programs have no sixel pictures beside them";
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> env;
  };
  const Case cases[] = {
      {"pictures chosen by the answer", {}},
      {"sixel forced", {{"SYMULACJE_PICTURES", "sixel"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.env = c.env;
    options.env.emplace_back("LC_ALL", "C.UTF-8");
    options.errors = PtyOptions::Errors::Pipe;
    // The shell the run was started from, reading what is left on the
    // terminal once the run has ended, as the next command would.
    options.before = {"sh", "-c",
                      "\"$@\"; s=$?\n"
                      "sleep 0.5; stty raw -echo min 0 time 3\n"
                      "printf 'left:%s.' \"$(od -An -tx1 | tr -d ' \\n')\"\n"
                      "exit $s",
                      "sh"};
    PtyRun run("harmonogram", options);
    run.type("2\r4\r30\r50\r40\r50\r");
    ASSERT_TRUE(run.wait_for("\x1b[c", 20s));
    const auto asked = std::chrono::steady_clock::now();
    // The key that ends the run, typed before the answer.
    run.type("\r");
    std::this_thread::sleep_until(asked + 400ms);
    // The answer lists sixel; keys typed after it are the shell's.
    run.type("\x1b[?62;4cxyz");
    const auto status = run.finish();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_NE(run.output().find("left:78797a."), std::string::npos) << run.output().substr(run.output().rfind("left:"));
    EXPECT_EQ(run.errors(), "");
  }
}

}  // namespace
