#include "core/pi_digits.hpp"

namespace symulacje {

namespace {

struct ScaledSum {
  BigNatural value;
  std::uint64_t error;
};

// atan(1/n) * 2^bits = sum of (-1)^k 2^bits / ((2k+1) n^(2k+1)). The power
// term is floor(2^bits / n^(2k+1)) exactly (a floor of a floor by an integer
// is the floor of the quotient), so each summand is off by less than 2 and
// the first term left out is below 1.
ScaledSum atan_of_reciprocal(std::uint32_t n, int bits) {
  BigNatural power(1);
  power.shift_left(static_cast<std::size_t>(bits));
  power.divide_by(n);
  BigNatural positive, negative;
  std::uint64_t terms = 0;
  for (std::uint32_t k = 0; !power.is_zero(); ++k) {
    BigNatural term = power;
    term.divide_by(2 * k + 1);
    (k % 2 == 0 ? positive : negative).add(term);
    power.divide_by(n * n);
    ++terms;
  }
  positive.subtract(negative);
  return {positive, 2 * terms + 1};
}

}  // namespace

ScaledPi pi_times_power_of_two(int bits) {
  ScaledSum a = atan_of_reciprocal(5, bits);
  ScaledSum b = atan_of_reciprocal(239, bits);
  a.value.shift_left(4);
  b.value.shift_left(2);
  a.value.subtract(b.value);
  return {a.value, 16 * a.error + 4 * b.error};
}

}  // namespace symulacje
