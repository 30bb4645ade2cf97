// Sine and cosine in 128-bit fixed point, with a bound on the error.
//
// The argument x = m * 2^e is reduced to r = x - k*pi/2 with |r| <= pi/4
// by multiplying m by 320 bits of 2/pi taken from where they matter
// (Payne and Hanek's reduction): bits of 2/pi worth more than 2^(1-e) add
// whole multiples of 4 to x*2/pi and are left out, the quadrant k mod 4 and
// the fraction come out of one product, and bits past the window change the
// fraction by less than 2^-265. Then sin r = r(1 - t/3! + t^2/5! - ...) and
// cos r = 1 - t/2! + t^2/4! - ... with t = r^2 <= 0.62, summed by Horner's
// rule in 0.128 fixed point with coefficients 2^128/n!. Every product is
// truncated (less than one unit off); the bounds below add those up.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/bit_cast.hpp"
#include "core/trig_constants.hpp"
#include "core/trig_detail.hpp"

namespace symulacje::trig {

namespace {

// A fixed-size array indexed by the int positions the arithmetic counts in.
template <class T, std::size_t N>
struct Indexed {
  std::array<T, N> items{};
  constexpr T& operator[](int i) { return items[static_cast<std::size_t>(i)]; }
  constexpr const T& operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
};

using Words = Indexed<std::uint64_t, 5>;  // 320 bits, least significant first

// The top 128 bits of the 256-bit product.
u128 multiply_high(u128 a, u128 b) {
  const u128 a1 = a >> 64, a0 = static_cast<std::uint64_t>(a);
  const u128 b1 = b >> 64, b0 = static_cast<std::uint64_t>(b);
  const u128 low = a0 * b0;
  const u128 mid1 = a1 * b0;
  const u128 mid2 = a0 * b1;
  const u128 mid = (low >> 64) + static_cast<std::uint64_t>(mid1) + static_cast<std::uint64_t>(mid2);
  return a1 * b1 + (mid1 >> 64) + (mid2 >> 64) + (mid >> 64);
}

// floor((2^128 - 1) / n!): 2^128/n! one unit low at most.
constexpr u128 inverse_factorial(int n) {
  u128 f = 1;
  for (int i = 2; i <= n; ++i) f *= static_cast<unsigned>(i);
  return ~u128{0} / f;
}

// Terms up to t^15/31! for the sine and t^16/32! for the cosine: the first
// term left out is below 2^-134 of the result, given t <= 0.62.
constexpr int kSineTerms = 15;
constexpr int kCosineTerms = 16;

constexpr auto make_coefficients(int first, int count) {
  Indexed<u128, 17> c{};
  for (int k = 1; k <= count; ++k) c[k] = inverse_factorial(2 * k + first);
  return c;
}
constexpr auto kSineCoefficients = make_coefficients(1, kSineTerms);      // c[k] = 2^128/(2k+1)!
constexpr auto kCosineCoefficients = make_coefficients(0, kCosineTerms);  // c[k] = 2^128/(2k)!

// The error bounds, in units of the result's last bit. The sum of the
// truncations and of the reduction's error comes to about 12 units for the
// sine and 6 for the cosine; twice that and more leaves room.
constexpr u128 kSineError = 32;
constexpr u128 kCosineError = 32;

// bits j0+1 .. j0+320 of 2/pi (bit j is worth 2^-j; those at j <= 0 are 0).
Words two_over_pi_window(int j0) {
  const int start = j0 > 0 ? j0 : 0;
  const int word = start / 64, shift = start % 64;
  auto table = [](int i) { return i < kTwoOverPiWords ? kTwoOverPi[i] : 0; };
  Words w{};
  for (int i = 0; i < 5; ++i) {
    const std::uint64_t high = table(word + i) << shift;
    const std::uint64_t low = shift != 0 ? table(word + i + 1) >> (64 - shift) : 0;
    w[4 - i] = high | low;
  }
  // An argument below 4 starts the window before the binary point.
  for (int s = j0 < 0 ? -j0 : 0; s > 0;) {
    const int step = s < 63 ? s : 63;
    for (int i = 0; i < 5; ++i) w[i] = (w[i] >> step) | (i < 4 ? w[i + 1] << (64 - step) : 0);
    s -= step;
  }
  return w;
}

struct Reduced {
  u128 mantissa;  // r = mantissa * 2^exponent, mantissa in [2^127, 2^128)
  int exponent;
  int quadrant;   // x = (4j + quadrant) pi/2 + r
  bool negative;  // r < 0
  bool exact;
};

int bit_width(const Words& w) {
  for (int i = 4; i >= 0; --i) {
    if (w[i] != 0) return 64 * i + static_cast<int>(std::bit_width(w[i]));
  }
  return 0;
}

// Bits from..from+127 of the 320-bit number.
u128 bits128(const Words& w, int from) {
  u128 result = 0;
  for (int i = 0; i < 128; i += 64) {
    const int bit = from + i;
    const int word = bit / 64, shift = bit % 64;
    std::uint64_t v = w[word] >> shift;
    if (shift != 0 && word + 1 < 5) v |= w[word + 1] << (64 - shift);
    result |= static_cast<u128>(v) << i;
  }
  return result;
}

std::optional<Reduced> reduce(std::uint64_t m, int e) {
  // x * 2/pi = m * bits * 2^-318 modulo 4.
  const Words window = two_over_pi_window(e - 2);
  Indexed<std::uint64_t, 6> p{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 5; ++i) {
    const u128 v = static_cast<u128>(m) * window[i] + carry;
    p[i] = static_cast<std::uint64_t>(v);
    carry = static_cast<std::uint64_t>(v >> 64);
  }
  p[5] = carry;
  int quadrant = static_cast<int>(p[4] >> 62);
  // The fraction, times 2^320.
  Words f{};
  f[0] = p[0] << 2;
  for (int i = 1; i < 5; ++i) f[i] = (p[i] << 2) | (p[i - 1] >> 62);
  bool negative = false;
  if (f[4] >> 63) {
    // Past one half: the nearer multiple is the next one, and r < 0.
    negative = true;
    quadrant = (quadrant + 1) & 3;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 5; ++i) {
      const std::uint64_t v = f[i];
      f[i] = 0 - v - borrow;
      borrow = (v != 0 || borrow) ? 1 : 0;
    }
  }
  // A fraction below 2^-130 would leave fewer than 135 bits good.
  const int width = bit_width(f);
  if (width <= 190) return std::nullopt;
  const u128 quarter_pi = (static_cast<u128>(kQuarterPi[0]) << 64) | kQuarterPi[1];
  u128 r = multiply_high(bits128(f, width - 128), quarter_pi);
  int exponent = width - 447;
  if ((r >> 127) == 0) {
    r <<= 1;
    --exponent;
  }
  return Reduced{r, exponent, quadrant, negative, false};
}

// 1 - sin(r)/r and 1 - cos(r), in 0.128 fixed point, for t = r^2.
u128 sine_deficit(u128 t) {
  u128 h = kSineCoefficients[kSineTerms];
  for (int k = kSineTerms - 1; k >= 1; --k) h = kSineCoefficients[k] - multiply_high(t, h);
  return multiply_high(t, h);
}

u128 cosine_deficit(u128 t) {
  u128 h = kCosineCoefficients[kCosineTerms];
  for (int k = kCosineTerms - 1; k >= 1; --k) h = kCosineCoefficients[k] - multiply_high(t, h);
  return multiply_high(t, h);
}

}  // namespace

std::optional<Approximation> approximate(Function f, double x) {
  const auto bits = bit_cast<std::uint64_t>(x);
  const bool x_negative = bits >> 63;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased != 0 ? fraction | (std::uint64_t{1} << 52) : fraction;
  const int e = biased != 0 ? biased - 1075 : -1074;

  std::optional<Reduced> reduced;
  if (biased < 1022 || (biased == 1022 && fraction < 0x9000000000000ULL)) {
    // |x| below 0.78125 < pi/4: r = x, exactly.
    const int width = static_cast<int>(std::bit_width(m));
    reduced = Reduced{static_cast<u128>(m) << (128 - width), e + width - 128, 0, false, true};
  } else {
    reduced = reduce(m, e);
    if (!reduced) return std::nullopt;
  }

  // t = r^2 in 0.128 fixed point: mantissa^2 * 2^(2 exponent + 128).
  const int shift = -(2 * reduced->exponent + 256);
  const u128 t = shift >= 128 ? 0 : multiply_high(reduced->mantissa, reduced->mantissa) >> shift;

  // sin x = sin(quadrant pi/2 + r); cos x = sin(x + pi/2).
  int quadrant = reduced->quadrant;
  if (f == Function::cosine) quadrant = (quadrant + 1) & 3;
  Approximation a;
  if (quadrant == 0 || quadrant == 2) {
    a.mantissa = reduced->mantissa - multiply_high(reduced->mantissa, sine_deficit(t));
    a.exponent = reduced->exponent;
    a.error = kSineError;
    a.negative = reduced->negative != (quadrant == 2);
  } else {
    a.mantissa = (u128{1} << 127) - (cosine_deficit(t) >> 1);
    a.exponent = -127;
    a.error = kCosineError;
    a.negative = quadrant == 3;
  }
  if (f == Function::sine && x_negative) a.negative = !a.negative;
  return a;
}

}  // namespace symulacje::trig
