#include "models/notowania_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "models/differential.hpp"
#include "support/program_run.hpp"

namespace symulacje::models {
namespace {

using symulacje::testing::run_program;
using symulacje::testing::RunResult;

// Empty when notowania's transcript is the model's.
std::string disagreement(const NotowaniaGame& game) {
  const std::string expected = play_notowania(game).transcript;
  const RunResult r = run_program("notowania", game.input());
  const std::string input = "input " + quoted(game.input()) + "\n";
  if (r.timed_out || r.exit_code != 0) return input + "exit status " + std::to_string(r.exit_code) + "\n" + r.err;
  if (r.out != expected) return input + first_difference(expected, r.out);
  return "";
}

NotowaniaGame random_game(Draw& d) {
  NotowaniaGame g;
  for (std::size_t i = 0; i < kCompanies; ++i) {
    // From about 10^14 up a price's last bits show in its two decimals.
    const double kind = d.uniform(0, 1);
    g.prices[i] = kind < 0.15   ? d.decimal(0, 9)
                  : kind < 0.55 ? d.decimal(10, 199)
                  : kind < 0.8  ? d.decimal(200, 9999)
                  : kind < 0.88 ? d.decimal(10000, 9999999)
                                : d.decimal(100000000000, 999999999999999);
    const double size = d.uniform(0, 1);
    g.counts[i] = std::to_string(size < 0.55   ? d.between(1, 100)
                                 : size < 0.8  ? d.between(101, 5000)
                                 : size < 0.92 ? d.between(32700, 32767)
                                               : d.between(-32768, 0));
  }
  // The day count decides every draw after the first company's: all counts
  // come up, the long ones more often.
  const double length = d.uniform(0, 1);
  g.days = std::to_string(length < 0.35 ? d.between(43, 49) : length < 0.5 ? d.between(1, 5) : d.between(6, 42));
  return g;
}

TEST(NotowaniaModel, RandomGamesMatchTheModel) {
  for_each_case("notowania", model_count(200, 60), [](Draw& d) { return disagreement(random_game(d)); });
}

TEST(NotowaniaModel, RulesAtTheFirstAndTheLastDaysOfAGame) {
  // The draws depend only on the day count; these games bring four-day
  // windows to the first days, where day 0's record must stay out of them,
  // and to the last two days, whose change of holding lands past the
  // valuation's record or on it.
  struct Case {
    const char* name;
    int days;
    std::size_t company;
    Trend trend;
    int first, last;  // the days of that trend
    std::vector<std::pair<int, Rule>> rules;
  };
  const Case cases[] = {
      {"rises on days 1 to 3, no purchase", 36, 1, Trend::rise, 1, 3, {{3, Rule::hold}}},
      {"falls on days 1 to 3, no sale", 15, 1, Trend::fall, 1, 3, {{3, Rule::hold}}},
      {"falls on days 1 to 4 sell on day 4", 41, 2, Trend::fall, 1, 4, {{3, Rule::hold}, {4, Rule::sell}}},
      {"rises on the last five days buy on the last two",
       42,
       2,
       Trend::rise,
       37,
       41,
       {{40, Rule::buy}, {41, Rule::buy}}},
      {"falls on the last five days sell on the last two",
       29,
       2,
       Trend::fall,
       24,
       28,
       {{27, Rule::sell}, {28, Rule::sell}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NotowaniaGame game{{"100", "50", "20"}, {"10", "20", "30"}, std::to_string(c.days)};
    const MarketTrace trace = play_notowania(game).trace;
    for (int day = c.first; day <= c.last; ++day) ASSERT_EQ(trace.trend[c.company][day], c.trend) << day;
    for (const auto& [day, rule] : c.rules) ASSERT_EQ(trace.rule[c.company][day], rule) << day;
    EXPECT_EQ(disagreement(game), "");
  }
  for (const int days : {1, 2, 3, 4, 49}) {
    SCOPED_TRACE(std::to_string(days) + " days");
    EXPECT_EQ(disagreement({{"100", "50", "20"}, {"10", "20", "30"}, std::to_string(days)}), "");
  }
}

}  // namespace
}  // namespace symulacje::models
