// What the market models record about a game beside its transcript, so that
// a test can say which rule boundary a game reaches.
#pragma once

#include <array>
#include <cstddef>

namespace symulacje::models {

enum class Trend { steady, rise, fall };
enum class Rule { none, hold, sell, buy };

constexpr std::size_t kCompanies = 3;
constexpr std::size_t kDays = 50;

// Per company and day; day 0 and the days after the game stay steady / none.
struct MarketTrace {
  std::array<std::array<Trend, kDays>, kCompanies> trend{};
  std::array<std::array<Rule, kDays>, kCompanies> rule{};
};

}  // namespace symulacje::models
