/*
 * Runs kursy on scripted input under a fixed clock and compares what it prints, and what its
 * screen snapshots hold, with expected text. The fixed clock makes the random draws repeatable, so
 * prices, holdings and verdicts can be worked out by hand and written down as literals. Most games
 * start from the same three companies, with the day count, the choice or the clock varied; the
 * shared prompt strings are joined with the typed replies to form the expected transcript. The
 * later tests cover refused day counts, 16-bit wrapping, failed reads and bad choices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.hpp"

namespace {

using symulacje::testing::Environment;
using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using symulacje::testing::trimmed;

// The blank at the end is part of the match: the typed reply appears straight after it on the same
// line of the transcript.
const std::string kPricePrompt = "Podaj cene akcji tej spolki: ";
const std::string kCountPrompt = "Podaj ilosc akcji tej spolki jaka chcesz kupic: ";
const std::string kDaysPrompt = "Ile dni chcesz grac na gieldzie? ";
// Unlike the other prompts it opens and closes with a line end, so a blank line separates it from
// the day count and the reply to it starts in column 0.
const std::string kMenu =
    "\nWybierz koncepcje:\n1: Koncepcja rownoprawdopodobna\n2: Koncepcja optymistyczna\n3: Koncepcja "
    "pesymistyczna\n";
const std::string kBadChoice = "Wybrales nieodpowiednia cyfre.";

// Every day of a run under a fixed clock repeats the first two draws after
// seeding with the clock's low 16 bits; these clocks give the pairs named.
Environment at_clock(const std::string& seconds) { return {{"SYMULACJE_CLOCK", seconds}}; }

// Prices (100, 50, 20) and holdings (10, 20, 30), then the days and the choice,
// then the two keys.
std::string worked_game(const std::string& days = "6", const std::string& choice = "1") {
  // The order is price then share count for each company, then days and choice. The line end after
  // the choice completes that reply, and the two after it answer the key waits. Since `days` is
  // pasted in as it stands, a caller can pass several replies in one string, as in "0\n51\n6", to
  // have the day prompt answered more than once.
  return "100\n10\n50\n20\n20\n30\n" + days + "\n" + choice + "\n\n\n";
}

// The search resumes one character after the start of a match, not after its end, so overlapping
// matches count too: "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++count;
  return count;
}

TEST(Kursy, PriceStepIsTruncatedFromExtendedPrecisionWithWrappedProducts) {
  struct Case {
    const char* name;
    // 4294901866 is 65535 x 65536 + 106, so that row must behave exactly as clock 106 would.
    const char* clock;  // low 16 bits give the day's draws
    const char* price;
    const char* day;  // the first day's listing, down to its holding
  };
  // The double 0.01 lies slightly above one hundredth, which is why exact-looking falls lose one
  // more: 100 x 5 x 0.01 is a hair over 5, the new price a hair under 95, and truncation leaves
  // 94. A rise by the same amount lands a hair over 105 and stays 105. Wrapped products turn a
  // rise into a drop: 3277 x 10 = 32770 becomes -32766, so 3277 - 327.66 = 2949.34 gives 2949.
  const Case cases[] = {
      {"5 % fall from 100 (high clock bits dropped)", "4294901866", "100",
       "\t1\t5\tSpadek\nNowa cena: 94 \t Nowa ilosc: 10"},
      {"1 % fall from 100", "1", "100", "\t1\t1\tSpadek\nNowa cena: 98 \t Nowa ilosc: 10"},
      {"5 % rise from 100", "7", "100", "\t0\t5\tWzrost\nNowa cena: 105 \t Nowa ilosc: 10"},
      {"10 % fall from 50", "8", "50", "\t1\t10\tSpadek\nNowa cena: 44 \t Nowa ilosc: 10"},
      {"10 % rise from 3277, the product wrapped to -32766", "105", "3277",
       "\t0\t10\tWzrost\nNowa cena: 2949 \t Nowa ilosc: 10"},
      {"steady day", "43", "100", "\t2\t1\tStala\nNowa cena: 100 \t Nowa ilosc: 10"},
      // -700 × 0.01 held as a double is a little more than 7: 7196.99999999999999985
      // rounds to 7197 in a 64-bit significand, but not in a wider one.
      {"9 % rise from 7204, the product wrapped to -700", "165", "7204",
       "\t0\t9\tWzrost\nNowa cena: 7197 \t Nowa ilosc: 10"},
  };
  // The ASSERT on the exit code leaves the whole test, so the rows after a crashing one are not
  // run; a mere mismatch in the text lets the loop go on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Companies 2 and 3 are fillers with one share at price 1. Two days are the shortest game that
    // lists a day, because a game of N days prints N - 1 of them per company.
    const RunResult r = run_program("kursy", std::string(c.price) + "\n10\n1\n1\n1\n1\n2\n1\n\n\n", at_clock(c.clock));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Company 1's day follows the opening listing of company 3 (price 1, one share).
    EXPECT_NE(r.out.find("\nWartosc akcji: 1\n" + std::string(c.day) + "\t"), std::string::npos) << r.out;
  }
}

// Each price grows by 7 % of the one before it and is then truncated: 107 + 7.49 = 114.49 gives
// 114, and 114 + 7.98 = 121.98 gives 121. The holding grows by 10 on the third rise in a row and
// on each rise after that. An entry has no line end of its own, so the next one starts on the same
// line.
const std::string kWorkedListing =
    "\t0\t7\tWzrost\nNowa cena: 107 \t Nowa ilosc: 10"
    "\t0\t7\tWzrost\nNowa cena: 114 \t Nowa ilosc: 10"
    "\t0\t7\tWzrost\nNowa cena: 121 \t Nowa ilosc: 20"
    "\t0\t7\tWzrost\nNowa cena: 129 \t Nowa ilosc: 30"
    "\t0\t7\tWzrost\nNowa cena: 138 \t Nowa ilosc: 40"
    "\t0\t7\tWzrost\nNowa cena: 53 \t Nowa ilosc: 20"
    "\t0\t7\tWzrost\nNowa cena: 56 \t Nowa ilosc: 20"
    "\t0\t7\tWzrost\nNowa cena: 59 \t Nowa ilosc: 30"
    "\t0\t7\tWzrost\nNowa cena: 63 \t Nowa ilosc: 40"
    "\t0\t7\tWzrost\nNowa cena: 67 \t Nowa ilosc: 50"
    "\t0\t7\tWzrost\nNowa cena: 21 \t Nowa ilosc: 30"
    "\t0\t7\tWzrost\nNowa cena: 22 \t Nowa ilosc: 30"
    "\t0\t7\tWzrost\nNowa cena: 23 \t Nowa ilosc: 40"
    "\t0\t7\tWzrost\nNowa cena: 24 \t Nowa ilosc: 50"
    "\t0\t7\tWzrost\nNowa cena: 25 \t Nowa ilosc: 60";

// The running value adds each purchase at that day's price: 1000 + 10 x 121 = 2210, then + 1290 =
// 3500, then + 1380 = 4880. The value after the game is instead the final holding at the final
// price, 40 x 138 = 5520. The list has 25 lines, exactly one screen, which lets it be compared
// below with a whole snapshot.
const std::vector<std::string> kWorkedReport = {
    "Wartosc akcji spolki 1 przed gra: 1000",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 121",
    "Nowa wartosc akcji wynosi: 2210",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 129",
    "Nowa wartosc akcji wynosi: 3500",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 138",
    "Nowa wartosc akcji wynosi: 4880",
    "Wartosc akcji spolki 1 po grze: 5520",
    "Wartosc akcji spolki 2 przed gra: 1000",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 59",
    "Nowa wartosc akcji wynosi: 1590",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 63",
    "Nowa wartosc akcji wynosi: 2220",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 67",
    "Nowa wartosc akcji wynosi: 2890",
    "Wartosc akcji spolki 2 po grze: 3350",
    "Wartosc akcji spolki 3 przed gra: 600",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 23",
    "Nowa wartosc akcji wynosi: 830",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 24",
    "Nowa wartosc akcji wynosi: 1070",
    "W trakcie gry dokupiles 10 akcji tej spolki po cenie 25",
    "Nowa wartosc akcji wynosi: 1320",
    "Wartosc akcji spolki 3 po grze: 1500",
    "Grajac na gieldzie zarobiles 9080.00 zlotych. Gratulacje!",
};

TEST(Kursy, WorkedGameWithTheClockAtZeroGainsTheWholeTranscript) {
  const RunResult r = run_program("kursy", worked_game(), at_clock("0"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string report;
  // The values before end in a blank, the other report lines do not.
  for (const auto& line : kWorkedReport)
    report += "\n" + line + (line.find("przed gra") != std::string::npos ? " " : "");
  // Replies are written in after their prompts because the output holds the typed text as well.
  // The whole string is compared, so a stray blank or line end anywhere fails the test.
  const std::string expected =
      kPricePrompt + "100\n" + kCountPrompt + "10\n" + kPricePrompt + "50\n" + kCountPrompt + "20\n" + kPricePrompt +
      "20\n" + kCountPrompt + "30\n" + kDaysPrompt + "6\n" + kMenu + "1\n" + "\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n" +
      "\nCena akcji 1 spolki: 100 \nIlosc zakupionych akcji: 10\nWartosc akcji: 1000\n" +
      "\nCena akcji 2 spolki: 50 \nIlosc zakupionych akcji: 20\nWartosc akcji: 1000\n" +
      "\nCena akcji 3 spolki: 20 \nIlosc zakupionych akcji: 30\nWartosc akcji: 600\n" + kWorkedListing + report;
  EXPECT_EQ(r.out, expected);

  // The listing at the first key, the report at the second, the exit.
  ASSERT_EQ(r.snapshot_count(), 3);
  // These are the last 25 rows, the earlier output having scrolled away. Tabs have become blanks
  // up to the next multiple of 8: "Nowa cena: 107 " ends at column 15, the tab moves to 16 and the
  // blank after it puts "Nowa ilosc" at 17. Blanks at the end of a row are not kept.
  const std::vector<std::string> listing = {
      "Wartosc akcji: 1000",
      "",
      "Cena akcji 2 spolki: 50",
      "Ilosc zakupionych akcji: 20",
      "Wartosc akcji: 1000",
      "",
      "Cena akcji 3 spolki: 20",
      "Ilosc zakupionych akcji: 30",
      "Wartosc akcji: 600",
      "        0       7       Wzrost",
      "Nowa cena: 107   Nowa ilosc: 10 0       7       Wzrost",
      "Nowa cena: 114   Nowa ilosc: 10 0       7       Wzrost",
      "Nowa cena: 121   Nowa ilosc: 20 0       7       Wzrost",
      "Nowa cena: 129   Nowa ilosc: 30 0       7       Wzrost",
      "Nowa cena: 138   Nowa ilosc: 40 0       7       Wzrost",
      "Nowa cena: 53    Nowa ilosc: 20 0       7       Wzrost",
      "Nowa cena: 56    Nowa ilosc: 20 0       7       Wzrost",
      "Nowa cena: 59    Nowa ilosc: 30 0       7       Wzrost",
      "Nowa cena: 63    Nowa ilosc: 40 0       7       Wzrost",
      "Nowa cena: 67    Nowa ilosc: 50 0       7       Wzrost",
      "Nowa cena: 21    Nowa ilosc: 30 0       7       Wzrost",
      "Nowa cena: 22    Nowa ilosc: 30 0       7       Wzrost",
      "Nowa cena: 23    Nowa ilosc: 40 0       7       Wzrost",
      "Nowa cena: 24    Nowa ilosc: 50 0       7       Wzrost",
      "Nowa cena: 25    Nowa ilosc: 60",
  };
  EXPECT_EQ(screen(r, 1), listing);
  EXPECT_EQ(screen(r, 2), kWorkedReport);
  // Equal to the snapshot before it: the second key ends the run without drawing anything more.
  EXPECT_EQ(screen(r, 3), kWorkedReport);
  // The verdict is plain standard output: no colour anywhere.
  for (const auto& row : r.attributes(2))
    for (std::uint8_t a : row) ASSERT_EQ(a, 0x07);
}

TEST(Kursy, FourFallsInARowSellTwiceAndValueTheCompanyAtZero) {
  // Clock 1: every day a 1 % fall.
  const RunResult r = run_program("kursy", worked_game("5"), at_clock("1"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Prices again lose the extra one only where the product is a whole number: 100 falls to 98, but
  // 98 - 0.98 = 97.02 gives 97. The holding drops to 0 on the third fall. Company 2 then starts
  // afresh with its own 20 shares, at 50 - 0.5 = 49.5, cut to 49.
  EXPECT_NE(r.out.find("\nWartosc akcji: 600\n"
                       "\t1\t1\tSpadek\nNowa cena: 98 \t Nowa ilosc: 10"
                       "\t1\t1\tSpadek\nNowa cena: 97 \t Nowa ilosc: 10"
                       "\t1\t1\tSpadek\nNowa cena: 96 \t Nowa ilosc: 0"
                       "\t1\t1\tSpadek\nNowa cena: 95 \t Nowa ilosc: 0"
                       "\t1\t1\tSpadek\nNowa cena: 49 \t Nowa ilosc: 20"),
            std::string::npos)
      << r.out;
  // The second sale (day 4) is the one valued: the holding of day 3, 0.
  // clang-format off
  const std::vector<std::string> report = {
      "Wartosc akcji spolki 1 przed gra: 1000", "Wartosc akcji spolki 1 po grze: 0",
      "Wartosc akcji spolki 2 przed gra: 1000", "Wartosc akcji spolki 2 po grze: 0",
      "Wartosc akcji spolki 3 przed gra: 600",  "Wartosc akcji spolki 3 po grze: 0",
      "Niestety grajac na gieldzie straciles 2600.00 zlotych.",
  };
  // clang-format on
  const auto rows = screen(r, 2);
  // This report has 7 lines, so the rows above it still show the listing and only the bottom of
  // the screen is compared.
  EXPECT_EQ(std::vector<std::string>(rows.end() - 7, rows.end()), report);
  EXPECT_EQ(occurrences(r.out, "dokupiles"), 0u);
}

// With no day played, the report must follow the opening listing directly and repeat each value
// unchanged, yet both key waits still take place, hence three snapshots.
TEST(Kursy, OneDayGameHasNoDayLinesAndIsEven) {
  const RunResult r = run_program("kursy", worked_game("1"), at_clock("0"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(
      r.out.ends_with("\nWartosc akcji: 600\n"
                      "\nWartosc akcji spolki 1 przed gra: 1000 \nWartosc akcji spolki 1 po grze: 1000"
                      "\nWartosc akcji spolki 2 przed gra: 1000 \nWartosc akcji spolki 2 po grze: 1000"
                      "\nWartosc akcji spolki 3 przed gra: 600 \nWartosc akcji spolki 3 po grze: 600"
                      "\nNic nie zarobiles i nic nie straciles."))
      << r.out;
  EXPECT_EQ(r.snapshot_count(), 3);
  // Row 24 is the bottom one of the 25, where the verdict ends up once the output has scrolled.
  EXPECT_EQ(trimmed(r.rows(2)[24]), "Nic nie zarobiles i nic nie straciles.");
}

TEST(Kursy, OptimisticAndPessimisticChoicesRunTheirOwnGames) {
  struct Case {
    const char* clock;  // its first draw mod 6 is 5, 2 or 4; the percentage 7
    const char* choice;
    const char* heading;
    const char* first_day;
    const char* verdict;
  };
  const char* gain = "Grajac na gieldzie zarobiles 9080.00 zlotych. Gratulacje!";
  const char* loss = "Niestety grajac na gieldzie straciles 2600.00 zlotych.";
  const char* even = "Nic nie zarobiles i nic nie straciles.";
  // A remainder of 5 is a rise under choice 2 and a fall under choice 3, 2 is the reverse, and 4
  // is a steady day under both. A 7 % rise each day repeats the worked game, hence the same gain.
  // Repeated falls sell every share, so the loss is the full opening value, 1000 + 1000 + 600 =
  // 2600.
  const Case cases[] = {
      {"95", "2", "KONCEPCJA OPTYMISTYCZNA: ", "\t0\t7\tWzrost\nNowa cena: 107 ", gain},
      {"95", "3", "KONCEPCJA PESYMISTYCZNA: ", "\t1\t7\tSpadek\nNowa cena: 92 ", loss},
      {"118", "2", "KONCEPCJA OPTYMISTYCZNA: ", "\t1\t7\tSpadek\nNowa cena: 92 ", loss},
      {"118", "3", "KONCEPCJA PESYMISTYCZNA: ", "\t0\t7\tWzrost\nNowa cena: 107 ", gain},
      {"190", "2", "KONCEPCJA OPTYMISTYCZNA: ", "\t2\t7\tStala\nNowa cena: 100 ", even},
      {"190", "3", "KONCEPCJA PESYMISTYCZNA: ", "\t2\t7\tStala\nNowa cena: 100 ", even},
      // The same clock under the first choice: 131 mod 3 is a steady day.
      {"95", "1", "KONCEPCJA ROWNOPRAWDOPODOBNA: ", "\t2\t7\tStala\nNowa cena: 100 ", even},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("clock ") + c.clock + ", choice " + c.choice);
    const RunResult r = run_program("kursy", worked_game("6", c.choice), at_clock(c.clock));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(kMenu + c.choice + "\n\n\n" + c.heading + "\n\nCena akcji 1 spolki: 100 "), std::string::npos);
    EXPECT_NE(r.out.find("\nWartosc akcji: 600\n" + std::string(c.first_day)), std::string::npos) << r.out;
    // Six days list five per company, 3 x 5 = 15. The leading line end keeps other text containing
    // the same words from counting.
    EXPECT_EQ(occurrences(r.out, "\nNowa cena: "), 15u);
    ASSERT_EQ(r.snapshot_count(), 3);
    EXPECT_EQ(trimmed(r.rows(2)[24]), c.verdict);
  }
}

TEST(Kursy, DayCountOutsideTheTableIsAskedAgainWithoutAMessage) {
  // The refused replies sit just outside the range 1 to 50 and at both ends of the 16-bit range;
  // the 6 that follows is accepted.
  const RunResult r = run_program("kursy", worked_game("0\n51\n-3\n32767\n-32768\n6"), at_clock("0"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(kDaysPrompt + "0\n" + kDaysPrompt + "51\n" + kDaysPrompt + "-3\n" + kDaysPrompt + "32767\n" +
                       kDaysPrompt + "-32768\n" + kDaysPrompt + "6\n" + kMenu),
            std::string::npos)
      << r.out;
  EXPECT_EQ(occurrences(r.out, kDaysPrompt), 6u);
  // Ending on the worked game's verdict shows that the refused counts left no trace in the game.
  EXPECT_EQ(trimmed(r.rows(2)[24]), kWorkedReport.back());
}

TEST(Kursy, TypedNumbersKeepTheirLow16BitsAndProductsWrap) {
  // 65636 is 100, 65542 is 6 days, 65537 is choice 1: the worked game.
  const RunResult same = run_program("kursy", "65636\n10\n50\n20\n20\n30\n65542\n65537\n\n\n", at_clock("0"));
  EXPECT_EQ(trimmed(same.rows(2)[24]), kWorkedReport.back());
  // 300 x 200 = 60000 wraps to -5536; a 50-day game fills the whole table.
  const RunResult wrapped = run_program("kursy", "300\n200\n1\n1\n1\n1\n50\n1\n\n\n", at_clock("0"));
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;
  EXPECT_NE(wrapped.out.find("\nCena akcji 1 spolki: 300 \nIlosc zakupionych akcji: 200\nWartosc akcji: -5536\n"),
            std::string::npos);
  EXPECT_NE(wrapped.out.find("\nWartosc akcji spolki 1 przed gra: -5536 "), std::string::npos);
  EXPECT_EQ(occurrences(wrapped.out, "\nNowa cena: "), 3u * 49u);
}

// The dialogue up to the menu, as answers to the eight prompts.
const std::vector<std::string> kAnswers = {"100", "10", "50", "20", "20", "30", "6", "1"};

// Counts from 0: 0, 2 and 4 ask for a price, 1, 3 and 5 for a share count, 6 for the days and 7
// for the choice.
std::string prompt(std::size_t n) {
  if (n == 6) return kDaysPrompt;
  if (n == 7) return kMenu;
  return n % 2 == 0 ? kPricePrompt : kCountPrompt;
}

TEST(Kursy, ANonNumberOrTheEndOfInputAtAnyPromptEndsWithTheBadChoice) {
  for (std::size_t at = 0; at < kAnswers.size(); ++at) {
    for (const bool ends : {false, true}) {
      SCOPED_TRACE((ends ? "end of input at prompt " : "letters at prompt ") + std::to_string(at + 1));
      std::string input, expected;
      for (std::size_t n = 0; n < at; ++n) {
        input += kAnswers[n] + "\n";
        expected += prompt(n) + kAnswers[n] + "\n";
      }
      // The digit behind the letter matters. If a later read skipped the "x" and took the 1,
      // letters at the day prompt would lead to choice 1 and a game would start instead of the
      // bad-choice message.
      if (!ends) input += "x1\n";
      expected += prompt(at) + (ends ? "" : "x1\n");
      // Every later read fails at once: the prompts follow one another.
      for (std::size_t n = at + 1; n < kAnswers.size(); ++n) expected += prompt(n);
      const RunResult r = run_program("kursy", input, at_clock("0"));
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_FALSE(r.timed_out);
      // For the end of input at the first prompt this is the eight prompts back to back, then the
      // message. The day prompt appears once even so: a failed read leaves its loop, unlike a
      // number out of range.
      EXPECT_EQ(r.out, expected + kBadChoice);
      EXPECT_EQ(r.snapshot_count(), 1);  // no key wait, only the exit
    }
  }
}

TEST(Kursy, BadChoicesEndAtOnceWithoutAKeyWait) {
  struct Case {
    const char* name;
    std::string input;
    std::string tail;  // the end of the transcript before the message
  };
  // 65540 - 65536 = 4, so it is refused just as a typed 4 is. In the last row 100 is out of range
  // and the day prompt returns; the read then meets the end of input, and the menu follows with no
  // reply after either prompt.
  const Case cases[] = {
      {"choice 0", worked_game("6", "0"), kMenu + "0\n"},
      {"choice 4", worked_game("6", "4"), kMenu + "4\n"},
      {"choice -1", worked_game("6", "-1"), kMenu + "-1\n"},
      {"choice 65540, which is 4", worked_game("6", "65540"), kMenu + "65540\n"},
      {"end of input after a day count outside the table", "100\n10\n50\n20\n20\n30\n100\n",
       kDaysPrompt + "100\n" + kDaysPrompt + kMenu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program("kursy", c.input, at_clock("0"));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.out.ends_with(c.tail + kBadChoice)) << r.out;
    // The opening listing of a game would contain these words; the price prompt says "cene", so it
    // does not match.
    EXPECT_EQ(r.out.find("Cena akcji"), std::string::npos);
    ASSERT_EQ(r.snapshot_count(), 1);
    const auto rows = screen(r, 1);
    // Walks up from the bottom past empty rows to the last one with text, stopping at row 0 so
    // that the index cannot go below it.
    std::size_t last = rows.size() - 1;
    while (last > 0 && rows[last].empty()) --last;
    EXPECT_EQ(rows[last], kBadChoice);
  }
}

}  // namespace
