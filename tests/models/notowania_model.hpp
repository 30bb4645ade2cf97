// An independent model of the notowania game: double-precision prices moved
// by the day before's percentage, four-day sell and buy rules that change the
// holding from the next day on, the valuation and the verdict.
#pragma once

#include <array>
#include <string>

#include "models/market.hpp"

namespace symulacje::models {

// The answers as typed, one a line; days 1 to 49.
struct NotowaniaGame {
  std::array<std::string, kCompanies> prices, counts;
  std::string days;
  std::string input() const;
};

struct NotowaniaOutcome {
  std::string transcript;
  MarketTrace trace;
};

NotowaniaOutcome play_notowania(const NotowaniaGame& game);

}  // namespace symulacje::models
