// An independent model of the kursy game under its first choice: every day
// seeded from the clock, 16-bit prices and holdings that wrap, the price
// step truncated from extended precision, single-precision sums.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "models/market.hpp"

namespace symulacje::models {

// The answers as typed, one a line; days 1 to 50; the calendar clock.
struct KursyGame {
  std::array<std::string, kCompanies> prices, counts;
  std::string days;
  std::uint32_t clock = 0;
  std::string input() const;  // choice 1
};

struct KursyOutcome {
  std::string transcript;
  MarketTrace trace;
};

KursyOutcome play_kursy(const KursyGame& game);

}  // namespace symulacje::models
