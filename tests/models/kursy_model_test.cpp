#include "models/kursy_model.hpp"

#include <gtest/gtest.h>

#include <string>

#include "models/differential.hpp"
#include "support/program_run.hpp"

namespace symulacje::models {
namespace {

using symulacje::testing::run_program;
using symulacje::testing::RunResult;

// Empty when kursy's transcript is the model's.
std::string disagreement(const KursyGame& game) {
  const std::string expected = play_kursy(game).transcript;
  const std::string clock = std::to_string(game.clock);
  const RunResult r = run_program("kursy", game.input(), {{"SYMULACJE_CLOCK", clock}});
  const std::string input = "input " + quoted(game.input()) + ", SYMULACJE_CLOCK=" + clock + "\n";
  if (r.timed_out || r.exit_code != 0) return input + "exit status " + std::to_string(r.exit_code) + "\n" + r.err;
  if (r.out != expected) return input + first_difference(expected, r.out);
  return "";
}

std::string price(Draw& d) {
  const double kind = d.uniform(0, 1);
  // From 3,277 up a 10 % step wraps the product; large holdings wrap the values.
  return std::to_string(kind < 0.4    ? d.between(1, 500)
                        : kind < 0.75 ? d.between(501, 3276)
                        : kind < 0.95 ? d.between(3277, 32767)
                                      : d.between(-32768, 0));
}

std::string count(Draw& d) {
  const double kind = d.uniform(0, 1);
  return std::to_string(kind < 0.5    ? d.between(1, 100)
                        : kind < 0.8  ? d.between(101, 5000)
                        : kind < 0.92 ? d.between(32700, 32767)
                                      : d.between(-32768, 0));
}

// Every day of a game repeats the draws the clock's low 16 bits seed: the
// clock picks the trend and the percentage of the whole game.
KursyGame random_game(Draw& d) {
  KursyGame g;
  for (std::size_t i = 0; i < kCompanies; ++i) {
    g.prices[i] = price(d);
    g.counts[i] = count(d);
  }
  const double length = d.uniform(0, 1);
  g.days = std::to_string(length < 0.35 ? d.between(44, 50) : length < 0.5 ? d.between(1, 4) : d.between(5, 43));
  g.clock = static_cast<std::uint32_t>(d.between(0, 0xFFFFFFFFll));
  return g;
}

TEST(KursyModel, RandomGamesMatchTheModel) {
  for_each_case("kursy", model_count(200, 60), [](Draw& d) { return disagreement(random_game(d)); });
}

TEST(KursyModel, RulesAtTheFirstAndTheLastDaysOfAGame) {
  // Clocks whose seed makes every day a 7 % rise, a 1 % fall, a steady day, a
  // 10 % rise (wrapping from 3,277) and a 10 % fall; the first rule can fire on
  // day 3, and the longest game fills the table.
  struct Clock {
    std::uint32_t seconds;
    Trend trend;
  };
  const Clock clocks[] = {
      {0, Trend::rise}, {1, Trend::fall}, {43, Trend::steady}, {105, Trend::rise}, {8, Trend::fall}};
  for (const auto& clock : clocks) {
    for (const int days : {1, 2, 3, 4, 50}) {
      SCOPED_TRACE("clock " + std::to_string(clock.seconds) + ", " + std::to_string(days) + " days");
      const KursyGame game{{"100", "3277", "20"}, {"10", "20", "32765"}, std::to_string(days), clock.seconds};
      const KursyOutcome model = play_kursy(game);
      if (days > 1) {
        ASSERT_EQ(model.trace.trend[0][1], clock.trend);
      }
      if (days > 3) {
        const Rule third = clock.trend == Trend::rise   ? Rule::buy
                           : clock.trend == Trend::fall ? Rule::sell
                                                        : Rule::hold;
        ASSERT_EQ(model.trace.rule[0][3], third);
      }
      EXPECT_EQ(disagreement(game), "");
    }
  }
}

}  // namespace
}  // namespace symulacje::models
