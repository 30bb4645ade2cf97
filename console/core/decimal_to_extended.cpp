#include "core/decimal_to_extended.hpp"

#include <algorithm>
#include <cmath>

#include "core/big_natural.hpp"

namespace symulacje {
namespace {

using u128 = unsigned __int128;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits before and after the point read as one sequence.
struct Digits {
  std::string_view whole, fraction;
  std::size_t size() const { return whole.size() + fraction.size(); }
  int operator[](std::size_t i) const { return (i < whole.size() ? whole[i] : fraction[i - whole.size()]) - '0'; }
};

// Beyond this the exponent's exact value no longer matters: any nonzero
// number is then far outside the range.
constexpr std::int64_t kExponentLimit = std::int64_t{1} << 40;

// Decimal places of the first and last significant digit that can matter:
// above 10^4932 every value is infinite, below 10^-4952 every value rounds
// to zero, and no rounding ever looks below 2^-16446, whose multiples are
// multiples of 10^-16446.
constexpr std::int64_t kLargestPlace = 4932;
constexpr std::int64_t kSmallestLeadingPlace = -4952;
constexpr std::int64_t kSmallestPlace = -16446;

std::int64_t floor_divide(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

ExtendedReal power_of_ten(int n) {  // exact up to 10^27
  ExtendedReal p = 1;
  for (int i = 0; i < n; ++i) p = p * 10;
  return p;
}

}  // namespace

ExtendedReal decimal_to_extended(std::string_view text) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  Digits digits;
  const std::size_t whole_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  digits.whole = text.substr(whole_start, i - whole_start);
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    digits.fraction = text.substr(fraction_start, i - fraction_start);
  }
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool exponent_negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < text.size() && is_digit(text[i]); ++i)
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentLimit);
    if (exponent_negative) exponent = -exponent;
  }
  const ExtendedReal zero = negative ? -ExtendedReal() : ExtendedReal();

  std::size_t first = 0;
  while (first < digits.size() && digits[first] == 0) ++first;
  if (first == digits.size()) return zero;
  // Digit i stands at the decimal place whole.size() - 1 - i + exponent.
  const auto place = [&](std::size_t index) {
    return static_cast<std::int64_t>(digits.whole.size()) - 1 - static_cast<std::int64_t>(index) + exponent;
  };
  const std::int64_t leading = place(first);
  if (leading > kLargestPlace) return ExtendedReal(negative ? -HUGE_VAL : HUGE_VAL);
  if (leading < kSmallestLeadingPlace) return zero;

  // The rounding looks at bits down to one below the 64th of the value,
  // which is at least 10^leading: 2^(floor(leading × log2 10) - 64), taken
  // a little lower here for safety. Where that is a fraction its multiples
  // are multiples of the same power of ten, so later digits only tell
  // whether anything nonzero follows.
  const std::int64_t lowest_bit = floor_divide(leading * 3321928, 1000000) - 67;
  const std::int64_t lowest_place = std::max(std::min<std::int64_t>(lowest_bit, 0), kSmallestPlace);
  const std::size_t end = std::min(digits.size(), first + static_cast<std::size_t>(leading - lowest_place + 1));
  bool beyond = false;
  for (std::size_t k = end; k < digits.size() && !beyond; ++k) beyond = digits[k] != 0;
  std::size_t last = end - 1;
  while (digits[last] == 0) --last;
  const std::int64_t q = place(last);  // the value is N × 10^q, N the digits first..last
  const std::size_t count = last - first + 1;

  // Few digits and a small power of ten, both exact: one rounded operation.
  if (!beyond && count <= 19 && q >= -27 && q <= 27) {
    std::uint64_t n = 0;
    for (std::size_t k = first; k <= last; ++k) n = n * 10 + static_cast<std::uint64_t>(digits[k]);
    const ExtendedReal scale = power_of_ten(static_cast<int>(q < 0 ? -q : q));
    const ExtendedReal value = q < 0 ? ExtendedReal(n) / scale : ExtendedReal(n) * scale;
    return negative ? -value : value;
  }

  BigNatural n;
  for (std::size_t k = first; k <= last;) {
    std::uint64_t chunk = 0, factor = 1;
    for (int c = 0; c < 19 && k <= last; ++c, ++k) {
      chunk = chunk * 10 + static_cast<std::uint64_t>(digits[k]);
      factor *= 10;
    }
    n.multiply_add(factor, chunk);
  }
  u128 significand;
  std::int64_t binary_exponent;
  if (q >= 0) {
    // N × 5^q × 2^q: its top 128 bits, the rest as sticky.
    n.multiply_by_power_of_five(static_cast<std::uint64_t>(q));
    const auto length = static_cast<std::int64_t>(n.bit_length());
    if (length <= 128) {
      significand = n.bits_at(0) << (128 - length);
      binary_exponent = q + length - 128;
    } else {
      const auto below = static_cast<std::size_t>(length - 128);
      significand = n.bits_at(below) | u128{n.any_bit_below(below)};
      binary_exponent = q + length - 128;
    }
  } else {
    // N × 2^q / 5^-q: a quotient of 66 or 67 bits, the remainder as sticky.
    BigNatural five(1);
    five.multiply_by_power_of_five(static_cast<std::uint64_t>(-q));
    const std::int64_t shift =
        static_cast<std::int64_t>(five.bit_length()) + 66 - static_cast<std::int64_t>(n.bit_length());
    if (shift >= 0)
      n.shift_left(static_cast<std::size_t>(shift));
    else
      five.shift_left(static_cast<std::size_t>(-shift));
    significand = divide_small_quotient(n, five);
    significand |= u128{!n.is_zero()};
    binary_exponent = q - shift;
  }
  return ExtendedReal::rounded(negative, significand | u128{beyond}, binary_exponent);
}

}  // namespace symulacje
