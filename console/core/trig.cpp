#include "core/trig.hpp"

#include <bit>
#include <cstdint>

#include "core/bit_cast.hpp"
#include "core/trig_detail.hpp"

namespace symulacje {

namespace {

int biased_exponent(double x) { return static_cast<int>((bit_cast<std::uint64_t>(x) >> 52) & 0x7FF); }

double evaluate(trig::Function f, double x) {
  if (const auto a = trig::approximate(f, x)) {
    if (const auto rounded = trig::round_if_settled(*a)) return *rounded;
  }
  return trig::exact(f, x);
}

}  // namespace

double sine(double x) {
  const int biased = biased_exponent(x);
  if (biased == 0x7FF) return x - x;  // NaN for infinities, NaN stays NaN
  // Below 2^-26, x^3/6 is under a quarter of x's last bit: sin x rounds to x.
  if (biased < 1023 - 26) return x;
  return evaluate(trig::Function::sine, x);
}

double cosine(double x) {
  const int biased = biased_exponent(x);
  if (biased == 0x7FF) return x - x;
  // Below 2^-27, x^2/2 is under a quarter of the last bit below 1.
  if (biased < 1023 - 27) return 1.0;
  return evaluate(trig::Function::cosine, x);
}

}  // namespace symulacje
