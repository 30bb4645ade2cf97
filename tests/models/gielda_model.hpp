// An independent model of the gielda game: its dialogue, the three scenarios
// over single-precision prices, the sell and buy rules, the valuation and the
// verdict, computed in x87 extended precision and rounded where stored.
#pragma once

#include <array>
#include <string>

#include "models/market.hpp"

namespace symulacje::models {

// The answers as typed, one a line; days 1 to 50, scenario 1 to 3.
struct GieldaGame {
  std::array<std::string, kCompanies> names, prices, counts;
  std::string days, scenario;
  std::string input() const;
};

struct GieldaOutcome {
  std::string transcript;  // the whole headless transcript of the run
  MarketTrace trace;
};

GieldaOutcome play_gielda(const GieldaGame& game);

}  // namespace symulacje::models
