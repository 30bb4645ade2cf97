// What the market models record about a game beside its transcript, so that
// a test can say which rule boundary a game reaches.
#pragma once

#include <cstddef>

namespace symulacje::models {

enum class Trend { steady, rise, fall };
enum class Rule { none, hold, sell, buy };

constexpr std::size_t kCompanies = 3;
constexpr std::size_t kDays = 50;

// Per company and day; day 0 and the days after the game stay steady / none.
struct MarketTrace {
  // Plain arrays, indexed by the models' int company and day numbers.
  Trend trend[kCompanies][kDays]{};
  Rule rule[kCompanies][kDays]{};
};

}  // namespace symulacje::models
