/*
 * Runs the notowania program with scripted replies and checks its output, the screen at the key
 * wait, the exit code and the snapshots. The shared game() purchases (1000, 1000 and 600, so 2600
 * in all) have their expected texts in the constants, and the tests append what a given day count
 * produces. Long games are not compared whole: listed_days() turns the listing into records, and
 * the tests look at the rules and holdings in them. The expected draws are fixed numbers, so the
 * program must start from the same generator state in each run.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.hpp"

namespace {

using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using symulacje::testing::trimmed;

const std::string kPricePrompt = "Podaj cene akcji tej spolki: ";
const std::string kCountPrompt = "Podaj ilosc akcji tej spolki jaka chcesz kupic: ";
const std::string kDaysPrompt = "Ile dni chcesz grac na gieldzie? ";

// Prices (100, 50, 20), holdings (10, 20, 30), the days and the key.
std::string game(const std::string& days) { return "100\n10\n50\n20\n20\n30\n" + days + "\n\n"; }

// The output holds the replies after their prompts, so this is game()'s purchases as a transcript.
// It must stay below the prompt strings: globals of one source file are initialised in the order
// they are defined, and this one is built from the others.
const std::string kDialogue = kPricePrompt + "100\n" + kCountPrompt + "10\n" + kPricePrompt + "50\n" + kCountPrompt +
                              "20\n" + kPricePrompt + "20\n" + kCountPrompt + "30\n";
// Follows the purchases in game(): 100 x 10, 50 x 20 and 20 x 30. The amount 600.00 occurs once
// here, and listed_days() relies on that to find where the day lines start, so changed purchases
// mean changes in all these places.
const std::string kOpening =
    "\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n"
    "\nCena akcji 1 spolki: 100.00 \nIlosc zakupionych akcji: 10\nWartosc akcji: 1000.00\n"
    "\nCena akcji 2 spolki: 50.00 \nIlosc zakupionych akcji: 20\nWartosc akcji: 1000.00\n"
    "\nCena akcji 3 spolki: 20.00 \nIlosc zakupionych akcji: 30\nWartosc akcji: 600.00\n";

// A day's line shows the direction drawn (0 up, 1 down, 2 unchanged), the percentage drawn, then
// the price. The direction acts at once, the percentage a day later: company 1 falls on day 3 by
// day 2's 1%, 99.00 to 98.01, and on day 4 by day 3's 3%, to 95.07. Six days list five lines for a
// company.
TEST(Notowania, SixDayGameFromTheInitialGeneratorState) {
  const RunResult r = run_program("notowania", game("6"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Company 1's first five days: day 1 keeps the purchase price, then each
  // day moves by the percentage drawn the day before.
  const std::string company1 =
      "\t0\t1\tWzrost\nNowa cena: 100.00 \t Nowa ilosc: 10"
      "\t1\t1\tSpadek\nNowa cena: 99.00 \t Nowa ilosc: 10"
      "\t1\t3\tSpadek\nNowa cena: 98.01 \t Nowa ilosc: 10"
      "\t1\t2\tSpadek\nNowa cena: 95.07 \t Nowa ilosc: 10"
      "\t2\t10\tStala\nNowa cena: 95.07 \t Nowa ilosc: 10";
  const std::string others =
      "\t0\t5\tWzrost\nNowa cena: 50.00 \t Nowa ilosc: 20"
      "\t0\t7\tWzrost\nNowa cena: 52.50 \t Nowa ilosc: 20"
      "\t1\t1\tSpadek\nNowa cena: 48.83 \t Nowa ilosc: 20"
      "\t0\t9\tWzrost\nNowa cena: 49.31 \t Nowa ilosc: 20"
      "\t2\t8\tStala\nNowa cena: 49.31 \t Nowa ilosc: 20"
      "\t2\t10\tStala\nNowa cena: 20.00 \t Nowa ilosc: 30"
      "\t0\t5\tWzrost\nNowa cena: 22.00 \t Nowa ilosc: 30"
      "\t2\t9\tStala\nNowa cena: 22.00 \t Nowa ilosc: 30"
      "\t2\t9\tStala\nNowa cena: 22.00 \t Nowa ilosc: 30"
      "\t1\t7\tSpadek\nNowa cena: 20.02 \t Nowa ilosc: 30";
  // Amounts are rounded only when printed. Company 2 ends at 49.31325, so its 20 shares give
  // 986.27, not the 986.20 of the printed price. Likewise the loss is 2600 - 2537.562 = 62.44,
  // while the printed values would add up to a loss of 62.43.
  const std::string valuation =
      "\nWartosc akcji spolki 1 przed gra: 1000.00 \nWartosc akcji spolki 1 po grze: 950.70"
      "\nWartosc akcji spolki 2 przed gra: 1000.00 \nWartosc akcji spolki 2 po grze: 986.27"
      "\nWartosc akcji spolki 3 przed gra: 600.00 \nWartosc akcji spolki 3 po grze: 600.60"
      "\nNiestety grajac na gieldzie straciles 62.44 zlotych.";
  EXPECT_EQ(r.out, kDialogue + kDaysPrompt + "6\n" + kOpening + company1 + others + valuation);

  ASSERT_EQ(r.snapshot_count(), 2);  // the key wait and the exit
  // The last 25 lines of the output, the earlier ones having scrolled off. Tabs are expanded to
  // columns of eight, and since the listing puts no newline after a holding, the next day's draw
  // stands on the same row, even where the company changes.
  const std::vector<std::string> rows = {
      "Ilosc zakupionych akcji: 30",
      "Wartosc akcji: 600.00",
      "        0       1       Wzrost",
      "Nowa cena: 100.00        Nowa ilosc: 10 1       1       Spadek",
      "Nowa cena: 99.00         Nowa ilosc: 10 1       3       Spadek",
      "Nowa cena: 98.01         Nowa ilosc: 10 1       2       Spadek",
      "Nowa cena: 95.07         Nowa ilosc: 10 2       10      Stala",
      "Nowa cena: 95.07         Nowa ilosc: 10 0       5       Wzrost",
      "Nowa cena: 50.00         Nowa ilosc: 20 0       7       Wzrost",
      "Nowa cena: 52.50         Nowa ilosc: 20 1       1       Spadek",
      "Nowa cena: 48.83         Nowa ilosc: 20 0       9       Wzrost",
      "Nowa cena: 49.31         Nowa ilosc: 20 2       8       Stala",
      "Nowa cena: 49.31         Nowa ilosc: 20 2       10      Stala",
      "Nowa cena: 20.00         Nowa ilosc: 30 0       5       Wzrost",
      "Nowa cena: 22.00         Nowa ilosc: 30 2       9       Stala",
      "Nowa cena: 22.00         Nowa ilosc: 30 2       9       Stala",
      "Nowa cena: 22.00         Nowa ilosc: 30 1       7       Spadek",
      "Nowa cena: 20.02         Nowa ilosc: 30",
      "Wartosc akcji spolki 1 przed gra: 1000.00",
      "Wartosc akcji spolki 1 po grze: 950.70",
      "Wartosc akcji spolki 2 przed gra: 1000.00",
      "Wartosc akcji spolki 2 po grze: 986.27",
      "Wartosc akcji spolki 3 przed gra: 600.00",
      "Wartosc akcji spolki 3 po grze: 600.60",
      "Niestety grajac na gieldzie straciles 62.44 zlotych.",
  };
  EXPECT_EQ(screen(r, 1), rows);
}

// One simulated day as the listing shows it.
struct Day {
  int company;
  int day;
  std::string rule;  // "\tSprzedaz akcji", "\tzakup nowych akcji" or empty
  int holding;
};

// Expects the output of a game() run and the same day count as that game. Company and day are
// counted, not read: the listing goes company by company, with days - 1 lines for each.
std::vector<Day> listed_days(const std::string& out, int days) {
  std::vector<Day> list;
  const std::string start = "Wartosc akcji: 600.00\n";
  // The opening's last line, company 3's value, ends right before the first day's draw.
  std::size_t p = out.find(start) + start.size();
  for (int company = 1; company <= 3; ++company) {
    for (int day = 1; day < days; ++day) {
      const std::size_t line = out.find("\nNowa cena: ", p);
      // The text from the previous holding up to the price: the draw, with the rule's name at its
      // end if one applied that day.
      const std::string head = out.substr(p, line - p);
      Day d{company, day, "", 0};
      for (const char* rule : {"\tSprzedaz akcji", "\tzakup nowych akcji"})
        if (head.ends_with(rule)) d.rule = rule;
      const std::size_t count = out.find("Nowa ilosc: ", line) + 12;
      // The number ends at the tab that opens the next day's draw or, on the very last day, at the
      // newline before the valuation. p is left on that character, so the next head begins with
      // its own tab.
      std::size_t end = count;
      while (end < out.size() && out[end] != '\t' && out[end] != '\n') ++end;
      d.holding = std::stoi(out.substr(count, end - count));
      list.push_back(d);
      p = end;
    }
  }
  return list;
}

TEST(Notowania, FortyNineDayGameSellsAfterFourFallsAndBuysAfterFourRises) {
  const RunResult r = run_program("notowania", game("49"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<Day> days = listed_days(r.out, 49);
  // 49 days list 48 lines for a company, as the loop in listed_days() counts them.
  ASSERT_EQ(days.size(), 3u * 48u);
  std::set<std::pair<int, int>> sales, purchases;
  for (const Day& d : days) {
    if (d.rule == "\tSprzedaz akcji") sales.insert({d.company, d.day});
    if (d.rule == "\tzakup nowych akcji") purchases.insert({d.company, d.day});
  }
  EXPECT_EQ(sales, (std::set<std::pair<int, int>>{{2, 35}, {2, 36}}));
  EXPECT_EQ(purchases, (std::set<std::pair<int, int>>{{3, 26}, {3, 27}}));
  // The holding carries from day to day; a rule changes it from the next day on.
  for (const Day& d : days) {
    SCOPED_TRACE("company " + std::to_string(d.company) + ", day " + std::to_string(d.day));
    // Company 2 still shows 20 on day 35, the day of its first sale, and 0 from day 36, where the
    // second sale finds nothing left. Company 3 buys 10 on each of days 26 and 27: 30, then 40,
    // then 50 from day 28.
    const int expected = d.company == 1   ? 10
                         : d.company == 2 ? (d.day <= 35 ? 20 : 0)
                                          : (d.day <= 26   ? 30
                                             : d.day == 27 ? 40
                                                           : 50);
    EXPECT_EQ(d.holding, expected);
  }
  // The tab after the last holding makes sure that the number is complete: without it, 0 would
  // also match the start of a longer text.
  EXPECT_NE(r.out.find("\t1\t8\tSpadek\tSprzedaz akcji\nNowa cena: 26.82 \t Nowa ilosc: 20"
                       "\t1\t1\tSpadek\tSprzedaz akcji\nNowa cena: 24.68 \t Nowa ilosc: 0\t"),
            std::string::npos);
  EXPECT_NE(r.out.find("\t0\t1\tWzrost\tzakup nowych akcji\nNowa cena: 28.49 \t Nowa ilosc: 30"
                       "\t0\t6\tWzrost\tzakup nowych akcji\nNowa cena: 28.77 \t Nowa ilosc: 40\t"),
            std::string::npos);
  // The result compares share values only, so what sales brought or purchases cost does not enter
  // it: 2600 less 808.66, 0.00 and 1245.44 is the loss, a grosz off the printed sum because of
  // rounding.
  const auto rows = screen(r, 1);
  // clang-format off
  const std::vector<std::string> valuation = {
      "Wartosc akcji spolki 1 przed gra: 1000.00", "Wartosc akcji spolki 1 po grze: 808.66",
      "Wartosc akcji spolki 2 przed gra: 1000.00", "Wartosc akcji spolki 2 po grze: 0.00",
      "Wartosc akcji spolki 3 przed gra: 600.00",  "Wartosc akcji spolki 3 po grze: 1245.44",
      "Niestety grajac na gieldzie straciles 545.89 zlotych.",
  };
  // clang-format on
  EXPECT_EQ(std::vector<std::string>(rows.end() - 7, rows.end()), valuation);
}

// With one day there is no day line, so the values before and after are equal and the third
// closing message appears. Prices may have a fraction or an exponent: 1e2 is echoed as typed and
// counted as 100.00.
TEST(Notowania, OneDayGameWithRealPricesHasNoDaysAndIsEven) {
  const RunResult r = run_program("notowania", "12.34\n5\n0.5\n3\n1e2\n1\n1\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kPricePrompt + "12.34\n" + kCountPrompt + "5\n" + kPricePrompt + "0.5\n" + kCountPrompt + "3\n" +
                       kPricePrompt + "1e2\n" + kCountPrompt + "1\n" + kDaysPrompt + "1\n" +
                       "\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n"
                       "\nCena akcji 1 spolki: 12.34 \nIlosc zakupionych akcji: 5\nWartosc akcji: 61.70\n"
                       "\nCena akcji 2 spolki: 0.50 \nIlosc zakupionych akcji: 3\nWartosc akcji: 1.50\n"
                       "\nCena akcji 3 spolki: 100.00 \nIlosc zakupionych akcji: 1\nWartosc akcji: 100.00\n"
                       "\nWartosc akcji spolki 1 przed gra: 61.70 \nWartosc akcji spolki 1 po grze: 61.70"
                       "\nWartosc akcji spolki 2 przed gra: 1.50 \nWartosc akcji spolki 2 po grze: 1.50"
                       "\nWartosc akcji spolki 3 przed gra: 100.00 \nWartosc akcji spolki 3 po grze: 100.00"
                       "\nNic nie zarobiles i nic nie straciles.");
  ASSERT_EQ(r.snapshot_count(), 2);
  EXPECT_EQ(trimmed(r.rows(1)[24]), "Nic nie zarobiles i nic nie straciles.");
}

TEST(Notowania, DayCountOutsideTheTableIsAskedAgainWithoutAMessage) {
  // The argument carries six answers in one string. With the one-day and 49-day games accepted
  // elsewhere, 0 and 50 mark both edges of the range; 65542 - 65536 = 6 is then taken.
  const RunResult r = run_program("notowania", game("0\n50\n-1\n32767\n-32768\n65542"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // 65542 keeps its low 16 bits: the six-day game.
  EXPECT_TRUE(r.out.starts_with(kDialogue + kDaysPrompt + "0\n" + kDaysPrompt + "50\n" + kDaysPrompt + "-1\n" +
                                kDaysPrompt + "32767\n" + kDaysPrompt + "-32768\n" + kDaysPrompt + "65542\n" +
                                kOpening + "\t0\t1\tWzrost\nNowa cena: 100.00 \t Nowa ilosc: 10"))
      << r.out;
  EXPECT_EQ(trimmed(r.rows(1)[24]), "Niestety grajac na gieldzie straciles 62.44 zlotych.");
}

// Breaks the dialogue at each of the seven prompts, once with letters and once with the end of
// input.
TEST(Notowania, ANonNumberOrTheEndOfInputLeavesTheDayCountUnansweredAndEndsTheRun) {
  const std::vector<std::string> answers = {"100", "10", "50", "20", "20", "30"};
  // Prompts counted from 0: price at even numbers, share count at odd ones, the day count at 6.
  const auto prompt = [](std::size_t n) { return n == 6 ? kDaysPrompt : n % 2 == 0 ? kPricePrompt : kCountPrompt; };
  struct Case {
    std::string name;
    std::string input;
    std::string out;
  };
  std::vector<Case> cases;
  for (std::size_t at = 0; at <= answers.size(); ++at) {
    for (const bool ends : {false, true}) {
      // The name is more than a label: its first word decides below which error message is
      // expected.
      Case c{(ends ? "end of input at prompt " : "letters at prompt ") + std::to_string(at + 1), "", ""};
      for (std::size_t n = 0; n < at; ++n) {
        c.input += answers[n] + "\n";
        c.out += prompt(n) + answers[n] + "\n";
      }
      if (!ends) c.input += "x5\n";
      // With letters at prompt 3 the output is two answered prompts, the price prompt with x5,
      // then four bare prompts on one line.
      c.out += prompt(at) + (ends ? "" : "x5\n");
      // Every later read fails at once: the prompts follow one another.
      for (std::size_t n = at + 1; n <= answers.size(); ++n) c.out += prompt(n);
      cases.push_back(c);
    }
  }
  cases.push_back({"end of input after a day count outside the table", "100\n10\n50\n20\n20\n30\n50\n",
                   kDialogue + kDaysPrompt + "50\n" + kDaysPrompt});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program("notowania", c.input);
    EXPECT_FALSE(r.timed_out);
    // The question could only be asked again forever.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.out);
    // The error must be a single line: its first newline is also its last character.
    EXPECT_TRUE(r.err.starts_with("notowania: ") && r.err.find('\n') == r.err.size() - 1) << r.err;
    // The message tells which of the two it was.
    EXPECT_NE(r.err.find(c.name.starts_with("letters") ? "not a number" : "input ended"), std::string::npos) << r.err;
    EXPECT_EQ(r.snapshot_count(), 1);  // the exit only
  }
}

}  // namespace
