#include "models/gielda_model.hpp"

#include <gtest/gtest.h>

#include <string>

#include "models/differential.hpp"
#include "support/program_run.hpp"

namespace symulacje::models {
namespace {

using symulacje::testing::run_program;
using symulacje::testing::RunResult;

// Empty when gielda's transcript is the model's.
std::string disagreement(const GieldaGame& game) {
  const std::string expected = play_gielda(game).transcript;
  const RunResult r = run_program("gielda", game.input());
  const std::string input = "input " + quoted(game.input()) + "\n";
  if (r.timed_out || r.exit_code != 0) return input + "exit status " + std::to_string(r.exit_code) + "\n" + r.err;
  if (r.out != expected) return input + first_difference(expected, r.out);
  return "";
}

// One word of letters, now and then Polish ones, at most 19 characters.
std::string name(Draw& d) {
  static const char* const kLetters[] = {"a", "B", "k", "Z", "m", "x", "\xC4\x85", "\xC5\x81", "\xC3\xB3", "\xC5\xBC"};
  std::string word;
  for (long long n = d.between(1, 19); n > 0; --n) word += kLetters[d.between(d.chance(0.8) ? 0 : 6, 9)];
  return word;
}

// Prices with up to three decimals from cents to hundreds of thousands;
// holdings mostly small, some so large that purchases wrap, some not positive;
// many long games, some of the shortest.
GieldaGame random_game(Draw& d, int scenario) {
  GieldaGame g;
  for (std::size_t i = 0; i < kCompanies; ++i) {
    g.names[i] = name(d);
    const double kind = d.uniform(0, 1);
    g.prices[i] = kind < 0.15  ? d.decimal(0, 9)
                  : kind < 0.6 ? d.decimal(10, 199)
                  : kind < 0.9 ? d.decimal(200, 9999)
                               : d.decimal(10000, 999999);
    const double size = d.uniform(0, 1);
    g.counts[i] = std::to_string(size < 0.5    ? d.between(1, 100)
                                 : size < 0.75 ? d.between(101, 5000)
                                 : size < 0.88 ? d.between(32600, 32767)
                                 : size < 0.95 ? d.between(-100, 0)
                                               : d.between(-32768, -32000));
  }
  const double length = d.uniform(0, 1);
  g.days = std::to_string(length < 0.35 ? d.between(44, 50) : length < 0.5 ? d.between(1, 4) : d.between(5, 43));
  g.scenario = std::to_string(scenario);
  return g;
}

void random_games_match_the_model(int scenario) {
  for_each_case("gielda scenario " + std::to_string(scenario), model_count(100, 30),
                [&](Draw& d) { return disagreement(random_game(d, scenario)); });
}

TEST(GieldaModel, RandomEqualProbabilityGamesMatchTheModel) { random_games_match_the_model(1); }
TEST(GieldaModel, RandomOptimisticGamesMatchTheModel) { random_games_match_the_model(2); }
TEST(GieldaModel, RandomPessimisticGamesMatchTheModel) { random_games_match_the_model(3); }

GieldaGame worked_game(int days, int scenario) {
  return {{"A", "B", "C"}, {"100", "50", "20"}, {"10", "20", "30"}, std::to_string(days), std::to_string(scenario)};
}

TEST(GieldaModel, RulesAtTheFirstAndTheLastDaysOfAGame) {
  // The draws depend only on the day count and the scenario; these games put
  // a rule on the first day it can fire or on one of the last two days.
  struct Case {
    const char* name;
    int scenario, days;
    std::size_t company;
    int day;
    Rule rule;
  };
  const Case cases[] = {
      {"rises on days 1 to 4 buy from day 3", 1, 12, 2, 3, Rule::buy},
      {"rises on days 1 to 3 buy on day 3 only", 1, 24, 1, 3, Rule::buy},
      {"falls on days 1 to 3 sell on day 3", 1, 32, 1, 3, Rule::sell},
      {"a sale on day 3 of a five-day game, the day before the last", 1, 5, 2, 3, Rule::sell},
      {"a sale on the last day", 1, 18, 1, 17, Rule::sell},
      {"a sale on the day before the last", 1, 36, 0, 34, Rule::sell},
      {"a purchase on the last day alone", 2, 11, 1, 10, Rule::buy},
      {"a purchase on the day before the last alone", 1, 10, 2, 8, Rule::buy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GieldaGame game = worked_game(c.days, c.scenario);
    ASSERT_EQ(play_gielda(game).trace.rule[c.company][c.day], c.rule);
    EXPECT_EQ(disagreement(game), "");
  }
  // The shortest games, where no rule can fire, and the longest.
  for (const int scenario : {1, 2, 3}) {
    for (const int days : {1, 2, 3, 50}) {
      SCOPED_TRACE("scenario " + std::to_string(scenario) + ", " + std::to_string(days) + " days");
      EXPECT_EQ(disagreement(worked_game(days, scenario)), "");
    }
  }
}

}  // namespace
}  // namespace symulacje::models
