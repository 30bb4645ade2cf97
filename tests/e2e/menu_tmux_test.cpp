// The symulacje menu in a real terminal (tmux at 80x25): chosen with the
// arrows and Enter or a digit, the program has the terminal to itself and
// the menu comes back after it; Escape, q or F10 leaves the terminal as it
// was, the normal screen too; killed, it ends the program with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/terminal_tmux.hpp"
#include "support/program_run.hpp"

namespace {

using symulacje::testing::TmuxOptions;
using symulacje::testing::TmuxRun;

constexpr char kCaption[] = "Wybierz program";
// The entries' rows on the screen, 0-based, and the column their bar starts at.
constexpr int kFirstEntryRow = 6;
constexpr int kEntryColumn = 4;
constexpr char kCyan[] = "rgb:0,170,170";

TmuxOptions true_colour() {
  TmuxOptions o;
  o.env = {{"COLORTERM", "truecolor"}};
  return o;
}

// The entry whose row has the chosen bar's colour; -1 when none has.
int chosen_entry(TmuxRun& run) {
  const auto screen = run.styled();
  for (int i = 0; i < 8; ++i)
    if (screen[static_cast<std::size_t>(kFirstEntryRow + i)][kEntryColumn].background == kCyan) return i;
  return -1;
}

// The normal screen as the run found it: blank, nothing of the menu's or
// its programs' screens left there, not even their colours.
void expect_normal_screen_untouched(TmuxRun& run) {
  EXPECT_EQ(run.format("#{alternate_on}"), "0");
  const auto screen = run.styled();
  for (std::size_t row = 0; row < screen.size(); ++row)
    for (std::size_t column = 0; column < screen[row].size(); ++column) {
      const auto& cell = screen[row][column];
      ASSERT_TRUE(cell.text == " " && cell.background == "default")
          << "row " << row << " column " << column << ": '" << cell.text << "' on " << cell.background;
    }
}

// `blank_before`: the run started on a blank normal screen (not at a shell's
// prompt).
void expect_terminal_as_it_was(TmuxRun& run, bool blank_before = true) {
  EXPECT_EQ(run.stty_after(), run.stty_before());
  EXPECT_EQ(run.format("#{alternate_on} #{cursor_flag}"), "0 1");
  if (blank_before) expect_normal_screen_untouched(run);
}

void leave(TmuxRun& run, const char* key = "Escape", bool blank_before = true) {
  run.keys(key);
  ASSERT_TRUE(run.wait_for_exit()) << key;
  EXPECT_EQ(run.exit_status(), 0) << run.errors();
  expect_terminal_as_it_was(run, blank_before);
  EXPECT_EQ(run.errors(), "");
}

// The process ids of `pid`'s children.
std::vector<int> children(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<int> out;
  for (int child; in >> child;) out.push_back(child);
  return out;
}

TEST(MenuTmux, ArrowsMoveTheChoiceEnterRunsItAndTheMenuComesBack) {
  SYMULACJE_SKIP_WITHOUT("tmux");
  TmuxRun run("symulacje", true_colour());
  ASSERT_TRUE(run.wait_for_text(kCaption));
  const auto rows = run.rows();
  EXPECT_NE(rows[kFirstEntryRow].find("1  gielda"), std::string::npos) << rows[kFirstEntryRow];
  EXPECT_NE(rows[kFirstEntryRow + 7].find("8  staz"), std::string::npos) << rows[kFirstEntryRow + 7];
  EXPECT_EQ(chosen_entry(run), 0);
  // Up from the first wraps round to the last; End and Home go to the ends.
  run.keys("Up");
  ASSERT_TRUE(run.wait_until([&] { return chosen_entry(run) == 7; }));
  run.keys("Home");
  ASSERT_TRUE(run.wait_until([&] { return chosen_entry(run) == 0; }));
  for (int i = 0; i < 6; ++i) run.keys("Down");
  ASSERT_TRUE(run.wait_until([&] { return chosen_entry(run) == 6; }));

  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_text("Podaj ocen"));
  EXPECT_EQ(run.format("#{alternate_on}"), "1");
  run.answer("5");
  ASSERT_TRUE(run.wait_for_text("bdb"));
  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_text(kCaption));
  // The menu as it was, the choice where it was, and no word of trouble.
  EXPECT_EQ(chosen_entry(run), 6);
  EXPECT_EQ(run.rows()[19], "");
  leave(run);
}

TEST(MenuTmux, ADigitRunsThatProgramAndAnEndOtherThanNormalIsShown) {
  SYMULACJE_SKIP_WITHOUT("tmux");
  TmuxRun run("symulacje", true_colour());
  ASSERT_TRUE(run.wait_for_text(kCaption));
  run.type("8");
  ASSERT_TRUE(run.wait_for_text("Podaj wiek"));
  run.keys("C-c");
  ASSERT_TRUE(run.wait_for_text("Program staz zakończył pracę z kodem 130."));
  EXPECT_EQ(chosen_entry(run), 7);
  EXPECT_EQ(run.format("#{alternate_on}"), "1");
  leave(run);
}

TEST(MenuTmux, CtrlZInAProgramStopsBothAndFgResumesThem) {
  SYMULACJE_SKIP_WITHOUT("tmux");
  TmuxOptions o = true_colour();
  o.from_shell = true;
  TmuxRun run("symulacje", o);
  ASSERT_TRUE(run.wait_for_text(kCaption));
  run.type("7");
  ASSERT_TRUE(run.wait_for_text("Podaj ocen"));
  run.keys("C-z");
  ASSERT_TRUE(run.wait_for_text("Stopped"));
  EXPECT_EQ(run.format("#{alternate_on} #{cursor_flag}"), "0 1");
  run.answer("fg");
  // The program has the terminal again, raw: a key shows once.
  ASSERT_TRUE(run.wait_for_text("Podaj ocen"));
  EXPECT_EQ(run.format("#{alternate_on}"), "1");
  run.answer("4");
  ASSERT_TRUE(run.wait_for_text("Podaj ocenę4"));
  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_text(kCaption));
  // The menu took its own modes and screen back, whatever the continue did.
  EXPECT_EQ(run.format("#{alternate_on}"), "1");
  run.type("7");
  ASSERT_TRUE(run.wait_for_text("Podaj ocen"));
  run.answer("3");
  ASSERT_TRUE(run.wait_for_text("Podaj ocenę3"));
  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_text(kCaption));
  leave(run, "Escape", false);
}

TEST(MenuTmux, EscapeQAndF10LeaveWithTheNormalScreenAsItWas) {
  SYMULACJE_SKIP_WITHOUT("tmux");
  for (const char* key : {"Escape", "q", "F10"}) {
    TmuxRun run("symulacje", true_colour());
    ASSERT_TRUE(run.wait_for_text(kCaption));
    // A program run and ended first: its last screen stays off the normal
    // screen as well.
    run.type("7");
    ASSERT_TRUE(run.wait_for_text("Podaj ocen"));
    run.answer("5");
    ASSERT_TRUE(run.wait_for_text("bdb"));
    run.keys("Enter");
    ASSERT_TRUE(run.wait_for_text(kCaption));
    leave(run, key);
  }
}

TEST(MenuTmux, KilledWhileAProgramRunsItEndsTheProgramAndDiesOfTheSignal) {
  SYMULACJE_SKIP_WITHOUT("tmux");
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    TmuxRun run("symulacje", true_colour());
    ASSERT_TRUE(run.wait_for_text(kCaption));
    const int menu = run.program_pid();
    ASSERT_GT(menu, 0);
    run.type("7");
    ASSERT_TRUE(run.wait_for_text("Podaj ocen"));
    const std::vector<int> program = children(menu);
    ASSERT_EQ(program.size(), 1u);
    ASSERT_EQ(::kill(menu, signal_number), 0);
    ASSERT_TRUE(run.wait_for_exit()) << signal_number;
    EXPECT_EQ(run.exit_status(), 128 + signal_number) << run.errors();
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(program[0]))) << "the program still runs";
    expect_terminal_as_it_was(run);
    // The shell says how the menu died ("Terminated"); neither it nor the
    // program has anything to say.
    EXPECT_EQ(run.errors().find("symulacje"), std::string::npos) << run.errors();
    EXPECT_EQ(run.errors().find("stopnie"), std::string::npos) << run.errors();
  }
}

// Not in the sanitizer build: the sanitizers' runtime reads its options
// from /proc and cannot run the programs without it.
#ifndef SYMULACJE_SANITIZED
TEST(MenuTmux, WithoutProcTheMenuFindsItsPrograms) {
  SYMULACJE_SKIP_WITHOUT("tmux", "unshare", "mount");
  SYMULACJE_SKIP_UNLESS_ROOT("/proc is hidden in a mount namespace of the test's own");
  TmuxOptions o = true_colour();
  o.wrapper = SYMULACJE_WITHOUT_PROC;
  TmuxRun run("symulacje", o);
  ASSERT_TRUE(run.wait_for_text(kCaption)) << run.errors();
  run.type("7");
  ASSERT_TRUE(run.wait_for_text("Podaj ocen")) << run.rows()[19];
  run.answer("5");
  ASSERT_TRUE(run.wait_for_text("bdb"));
  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_text(kCaption));
  EXPECT_EQ(run.rows()[19], "");
  leave(run);
}
#endif

TEST(MenuTmux, ADumbTerminalIsSaidToBeOne) {
  SYMULACJE_SKIP_WITHOUT("tmux");
  TmuxOptions o;
  o.env = {{"TERM", "dumb"}};
  TmuxRun run("symulacje", o);
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_EQ(run.exit_status(), 2);
  std::istringstream errors(run.errors());
  std::string first;
  std::getline(errors, first);
  EXPECT_EQ(first, "symulacje: a dumb terminal (TERM=dumb) cannot show the menu; name a program instead:");
}

}  // namespace
