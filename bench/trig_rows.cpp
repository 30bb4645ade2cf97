// sin and cos per call, ours against the C library's on the same arguments:
// orbita's theta for every tenth of a degree up to 360 and for random float
// angles, and our exact path, which runs only where the fast one cannot
// settle the rounding.
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

#include "bench/rows.hpp"
#include "core/trig.hpp"
#include "core/trig_detail.hpp"

namespace symulacje::bench {

namespace {

// Storing each sum in a volatile makes it an observable result, so the compiler cannot drop the
// timed calls as unused work.
volatile double sink;

// Wall time of all passes divided by the number of calls to f, so the loop and the addition are
// counted too. xs must not be empty and repeats must be positive, or the division is by zero.
template <typename F>
double nanoseconds_per_call(const std::vector<double>& xs, int repeats, F f) {
  const auto start = Clock::now();
  double sum = 0;
  for (int r = 0; r < repeats; ++r) {
    for (const double x : xs) sum += f(x);
  }
  sink = sum;
  return seconds(Clock::now() - start) * 1e9 / (static_cast<double>(xs.size()) * repeats);
}

double theta(float kat) {
  return static_cast<double>(kat * static_cast<long double>(3.14) / static_cast<long double>(180.0f));
}

}  // namespace

std::vector<Row> trig_rows(const Options& o) {
  progress("sin and cos");
  std::vector<double> typed, any;
  // Both ends are included: 3601 angles, from 0.0 to 360.0.
  for (int tenths = 0; tenths <= 3600; ++tenths) typed.push_back(theta(static_cast<float>(tenths) / 10));
  // A fixed seed gives the same angles on every run, so that results can be compared.
  std::mt19937 random(14);
  while (any.size() < 4000) {
    // Random bit patterns spread the angles over the whole range of float exponents. Infinities
    // and NaNs are drawn again until 4000 finite angles are kept.
    const float kat = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(kat)) any.push_back(theta(kat));
  }
  const std::string goal = "under 1 us a call";
  std::vector<Row> rows;
  for (const auto& [name, xs] : {std::pair{"typed angles 0..360", &typed}, std::pair{"any float angle", &any}}) {
    std::vector<double> ours, theirs;
    for (int round = 0; round < o.rounds; ++round) {
      // Ours and the C library's alternate within a round, so a slow drift of the machine touches
      // both. Each lambda makes two calls, hence the halving.
      ours.push_back(nanoseconds_per_call(*xs, 20, [](double x) { return sine(x) + cosine(x); }) / 2);
      theirs.push_back(nanoseconds_per_call(*xs, 20, [](double x) { return std::sin(x) + std::cos(x); }) / 2);
    }
    const double t = median(ours);
    rows.push_back({std::string("5. sin, cos a call, ") + name, fixed(t, 0) + " ns", goal, t < 1000 ? "met" : "MISSED",
                    "C library " + fixed(median(theirs), 0) + " ns"});
  }
  std::vector<double> exact;
  for (int round = 0; round < o.rounds; ++round) {
    // One pass instead of twenty.
    exact.push_back(nanoseconds_per_call(any, 1,
                                         [](double x) {
                                           return trig::exact(trig::Function::sine, x) +
                                                  trig::exact(trig::Function::cosine, x);
                                         }) /
                    2);
  }
  rows.push_back({"5. sin, cos a call, exact path, any float angle", fixed(median(exact) / 1000, 1) + " us",
                  "(runs where the fast path cannot settle)", "", ""});
  return rows;
}

}  // namespace symulacje::bench
