/*
 * Plays whole stock-market games by feeding the program its replies as one string, then checks the
 * transcript, the exit code and the text screen kept in numbered snapshots. worked_game builds the
 * replies of a complete game, and the tests vary its day count, scenario or first name. Snapshot 1
 * of a finished game is the screen at the key wait, while a game cut short by a bad answer has
 * just the one at exit. The expected amounts are fixed, so they hold only while the price moves
 * repeat from run to run, which the last test checks.
 */
#include <gtest/gtest.h>

#include "support/program_run.hpp"

namespace {

using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using symulacje::testing::trimmed;

// The three companies of the worked game, their days and a scenario.
std::string worked_game(const std::string& scenario, const std::string& days = "10") {
  // The first line break after the scenario ends that reply; the empty line behind it is the key
  // for the wait. `days` may hold several lines when a test wants replies refused first.
  return "A\n100\n10\nB\n50\n20\nC\n20\n30\n" + days + "\n" + scenario + "\n\n";
}

// The loss takes in the shares bought during the game: the holdings end at 855.23 + 812.47 +
// 1273.09 = 2940.79, less 2600.00 at the start and about 497.10 for the two purchases, which is
// the 156.32 to within a cent.
TEST(Gielda, WorkedGameEqualProbabilityEndsOnBrownLossOverTheLastReportLine) {
  const RunResult r = run_program("gielda", worked_game("1"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Snapshots: the key wait and the exit, both text.
  ASSERT_EQ(r.snapshot_count(), 2);
  const auto rows = screen(r, 1);
  // clang-format off
  const std::vector<std::string> report = {
      "Wartosc akcji spolki A przed gra: 1000.00",
      "Wartosc akcji spolki A po grze: 855.23",
      "Wartosc akcji spolki B przed gra: 1000.00",
      "Wartosc akcji spolki B po grze: 812.47",
      "Wartosc akcji spolki C przed gra: 600.00",
      "W trakcie gry dokupiles 10 akcji tej spolki po cenie 24.25",
      "Nowa wartosc akcji wynosi: 842.00",
      "W trakcie gry dokupiles 10 akcji tej spolki po cenie 25.46",
      "Nowa wartosc akcji wynosi: 1096.00",
      "Niestety grajac na gieldzie straciles 156.32 zlotych.",
  };
  // clang-format on
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(std::vector<std::string>(rows.end() - 10, rows.end()), report);
  EXPECT_EQ(rows[13], "KONCEPCJA ROWNOPRAWDOPODOBNA:");
  const auto attrs = r.attributes(1);
  const std::string verdict = report.back();
  // The verdict's 53 characters fill columns 0 to 52 in brown, and the rest of the row keeps the
  // ordinary 0x07. The line it overwrites has 39 characters, so none of it shows.
  for (std::size_t col = 0; col < 80; ++col)
    EXPECT_EQ(attrs[24][col], col < verdict.size() ? 0x06 : 0x07) << "column " << col;
  EXPECT_EQ(attrs[23][0], 0x07);
  // The report went to standard output; the verdict too, through the transcript.
  EXPECT_NE(r.out.find("C po grze: 1273.09\rNiestety grajac na gieldzie straciles 156.32 zlotych."), std::string::npos);
}

TEST(Gielda, OptimisticAndPessimisticScenarios) {
  const RunResult optimistic = run_program("gielda", worked_game("2"));
  EXPECT_NE(optimistic.out.find(
                "\nW trakcie gry dokupiles 10 akcji tej spolki po cenie 109.97\nNowa wartosc akcji wynosi: 2099.00"),
            std::string::npos);
  EXPECT_EQ(trimmed(optimistic.rows(1)[24]), "Grajac na gieldzie zarobiles 334.30 zlotych. Gratulacje!");
  EXPECT_EQ(optimistic.attributes(1)[24][0], 0x04);

  const RunResult pessimistic = run_program("gielda", worked_game("3"));
  // The heading ends in a blank before its line break, and this search in the transcript holds it
  // there.
  EXPECT_NE(pessimistic.out.find("KONCEPCJA PESYMISTYCZNA: \n"), std::string::npos);
  EXPECT_EQ(trimmed(pessimistic.rows(1)[24]), "Niestety grajac na gieldzie straciles 210.63 zlotych.");
}

TEST(Gielda, OneDayGameIsEvenInBlueAndKeepsTheTailOfTheLastLine) {
  const RunResult r = run_program("gielda", worked_game("1", "1"));
  EXPECT_NE(r.out.find("A przed gra: 1000.00\nWartosc akcji spolki A po grze: 1000.00"), std::string::npos);
  const auto rows = screen(r, 1);
  // The verdict covers 38 columns of "Wartosc akcji spolki C po grze: 600.00" (38 too).
  EXPECT_EQ(rows[24], "Nic nie zarobiles i nic nie straciles.");
  EXPECT_EQ(r.attributes(1)[24][0], 0x01);
}

TEST(Gielda, DayCountOutsideTheTableIsAskedAgain) {
  const RunResult r = run_program("gielda", worked_game("1", "0\n51\n-3\n10"));
  const std::string prompt = "Przez ile dni chcesz grac na gieldzie tymi akcjami? ";
  std::size_t count = 0;
  // Three refused replies and the accepted 10 make four prompts.
  for (auto p = r.out.find(prompt); p != std::string::npos; p = r.out.find(prompt, p + 1)) ++count;
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(trimmed(r.rows(1)[24]), "Niestety grajac na gieldzie straciles 156.32 zlotych.");
}

TEST(Gielda, BadAnswersEndWithTheBadChoiceMessageAndNoKeyWait) {
  struct Case {
    const char* name;
    std::string input;
  };
  // Blanks separate answers, so in "Big Corp" the second word lands where the price is due and
  // fails as a number. Letters for the day count end the game, unlike a number out of range, which
  // is asked again.
  const Case cases[] = {
      {"scenario 4", worked_game("4")},
      {"scenario 0", worked_game("0")},
      {"scenario -1", worked_game("-1")},
      {"letters for a price", "A\nabc\n"},
      {"name with a space", "Big Corp\n"},
      {"letters for the day count", "A\n100\n10\nB\n50\n20\nC\n20\n30\nten\n1\n"},
      {"end of input at the first name", ""},
      {"end of input at a price", "A\n"},
      {"end of input at a count", "A\n100\n"},
      {"end of input at the day count", "A\n100\n10\nB\n50\n20\nC\n20\n30\n"},
      {"end of input at the scenario", "A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program("gielda", c.input);
    EXPECT_EQ(r.exit_code, 0);
    // Guards against a question repeated forever once the input has run out.
    EXPECT_FALSE(r.timed_out);
    // No key wait: the only snapshot is the exit.
    EXPECT_EQ(r.snapshot_count(), 1);
    EXPECT_TRUE(r.out.ends_with("Wybrales nieodpowiednia cyfre.")) << r.out;
    EXPECT_EQ(r.out.find("Wartosc akcji"), std::string::npos);
  }
}

TEST(Gielda, AFailedAnswerWritesTheRemainingPromptsWithoutWaiting) {
  const RunResult r = run_program("gielda", "A\nabc\n");
  // The line break after "abc" is the echoed reply's; later prompts get no reply, so they run on
  // in one line.
  EXPECT_NE(r.out.find("Wprowadz cene akcji tej firmy: abc\nWprowadz ilosc akcji jaka chcesz kupic: "
                       "Wprowadz nazwe 2 firmy kt\xC3\xB3rej akcje chcesz zakupic: "),
            std::string::npos)
      << r.out;
}

TEST(Gielda, LongNameKeepsItsFirst19Characters) {
  // Only the name "A" at the start is replaced. S is the 19th letter, and the unchanged loss below
  // shows that the dropped T to Z are not taken for the price.
  const RunResult r = run_program("gielda", worked_game("1").replace(0, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  EXPECT_NE(r.out.find("Wartosc akcji spolki ABCDEFGHIJKLMNOPQRS przed gra: 1000.00"), std::string::npos) << r.out;
  EXPECT_EQ(trimmed(r.rows(1)[24]), "Niestety grajac na gieldzie straciles 156.32 zlotych.");
}

TEST(Gielda, AllAnswersOnOneLineAndTwoRunsAlike) {
  const RunResult one_line = run_program("gielda", "A 100 10 B 50 20 C 20 30 10 1\n\n");
  const RunResult again = run_program("gielda", "A 100 10 B 50 20 C 20 30 10 1\n\n");
  EXPECT_EQ(trimmed(one_line.rows(1)[24]), "Niestety grajac na gieldzie straciles 156.32 zlotych.");
  EXPECT_EQ(one_line.out, again.out);
  EXPECT_EQ(one_line.rows(1), again.rows(1));
}

}  // namespace
