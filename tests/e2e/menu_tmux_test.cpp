// The symulacje menu in a real terminal (tmux at 80x25): chosen with the
// arrows and Enter or a digit, the program has the terminal to itself and
// the menu comes back after it; Escape leaves the terminal as it was.
#include <gtest/gtest.h>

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

void leave(TmuxRun& run) {
  run.keys("Escape");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_EQ(run.exit_status(), 0) << run.errors();
  EXPECT_EQ(run.stty_after(), run.stty_before());
  EXPECT_EQ(run.format("#{alternate_on} #{cursor_flag}"), "0 1");
  EXPECT_EQ(run.errors(), "");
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
  leave(run);
}

}  // namespace
