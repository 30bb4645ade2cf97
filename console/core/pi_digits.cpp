#include "core/pi_digits.hpp"

namespace symulacje {

namespace {

struct ScaledSum {
  BigUint value;
  std::uint64_t error;
};

// atan(1/n) * 2^bits = sum of (-1)^k 2^bits / ((2k+1) n^(2k+1)). The power
// term is floor(2^bits / n^(2k+1)) exactly (a floor of a floor by an integer
// is the floor of the quotient), so each summand is off by less than 2 and
// the first term left out is below 1.
ScaledSum atan_of_reciprocal(std::uint32_t n, int bits) {
  BigUint power = BigUint::power_of_two(bits).divide(n);
  BigUint positive, negative;
  std::uint64_t terms = 0;
  for (std::uint32_t k = 0; !power.is_zero(); ++k) {
    const BigUint term = power.divide(2 * k + 1);
    if (k % 2 == 0) {
      positive = positive + term;
    } else {
      negative = negative + term;
    }
    power = power.divide(n * n);
    ++terms;
  }
  return {positive - negative, 2 * terms + 1};
}

}  // namespace

ScaledPi pi_times_power_of_two(int bits) {
  const ScaledSum a = atan_of_reciprocal(5, bits);
  const ScaledSum b = atan_of_reciprocal(239, bits);
  return {(a.value << 4) - (b.value << 2), 16 * a.error + 4 * b.error};
}

}  // namespace symulacje
