// Rounding a long binary number to a double, and deciding whether an
// approximation with an error bound rounds one way only.
#include <bit>
#include <cstdint>

#include "core/bit_cast.hpp"
#include "core/trig_detail.hpp"

namespace symulacje::trig {

namespace {

int bit_width128(u128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return static_cast<int>(high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(v)));
}

double from_bits(std::uint64_t bits, bool negative) {
  return bit_cast<double>(bits | (negative ? std::uint64_t{1} << 63 : 0));
}

}  // namespace

double round_to_double(u128 mantissa, bool sticky, int exponent, bool negative) {
  if (mantissa == 0) return from_bits(0, negative);
  const int width = bit_width128(mantissa);
  int leading = exponent + width - 1;
  if (leading > 1023) return from_bits(0x7FF0000000000000ULL, negative);
  // Below 2^-1022 the last kept bit stays at 2^-1074.
  const int kept = leading >= -1022 ? 53 : leading + 1075;
  const int drop = width - kept;
  std::uint64_t mant;
  if (drop <= 0) {
    mant = static_cast<std::uint64_t>(mantissa << -drop);
  } else if (drop > 128) {
    mant = 0;  // below half the smallest subnormal
  } else {
    mant = drop == 128 ? 0 : static_cast<std::uint64_t>(mantissa >> drop);
    const u128 rest = drop == 128 ? mantissa : mantissa & ((u128{1} << drop) - 1);
    const u128 half = u128{1} << (drop - 1);
    if (rest > half || (rest == half && (sticky || (mant & 1)))) ++mant;
  }
  if (kept < 53) return from_bits(mant, negative);  // subnormal; 2^52 is the smallest normal
  if (mant >> 53) {
    mant >>= 1;
    ++leading;
    if (leading > 1023) return from_bits(0x7FF0000000000000ULL, negative);
  }
  const auto biased = static_cast<std::uint64_t>(leading + 1023);
  return from_bits((biased << 52) | (mant & ((std::uint64_t{1} << 52) - 1)), negative);
}

std::optional<double> round_if_settled(const Approximation& a, u128 extra_error) {
  // Rounding is monotone, so the whole interval rounds as its two ends do.
  // Halving first keeps the upper end within 128 bits.
  const u128 middle = a.mantissa >> 1;
  const u128 error = (a.error >> 1) + (extra_error >> 1) + 2;
  if (middle < error) return std::nullopt;
  const double low = round_to_double(middle - error, false, a.exponent + 1, a.negative);
  const double high = round_to_double(middle + error, false, a.exponent + 1, a.negative);
  if (bit_cast<std::uint64_t>(low) != bit_cast<std::uint64_t>(high)) return std::nullopt;
  return low;
}

}  // namespace symulacje::trig
