// Sine and cosine to as many bits as the rounding needs (Ziv's strategy):
// work with p bits, bound the error, and double p while the interval still
// holds two doubles. sin x and cos x are never exactly halfway between two
// doubles for a double x other than 0 (they are transcendental there), so
// the loop ends. This is the slow path, run where the fast one cannot tell.
#include <bit>
#include <cstdint>

#include "core/big_natural.hpp"
#include "core/bit_cast.hpp"
#include "core/pi_digits.hpp"
#include "core/trig_detail.hpp"

namespace symulacje::trig {

namespace {

BigNatural shifted_left(BigNatural v, int bits) {
  v.shift_left(static_cast<std::size_t>(bits));
  return v;
}

BigNatural shifted_right(BigNatural v, int bits) {
  v.shift_right(static_cast<std::size_t>(bits));
  return v;
}

BigNatural sum(BigNatural a, const BigNatural& b) {
  a.add(b);
  return a;
}

BigNatural difference(BigNatural a, const BigNatural& b) {
  a.subtract(b);
  return a;
}

struct Reduced {
  BigNatural r;      // |r| * 2^bits
  BigNatural error;  // on r, in the same units
  int bits;
  int quadrant;
  bool negative;
};

// x = m * 2^e, x >= 0, reduced with about `precision` good bits.
Reduced reduce(std::uint64_t m, int e, int precision) {
  if (e < -53 || (e == -53 && m < 0x19000000000000ULL)) {
    // Below 0.78125 < pi/4: r = x, exactly.
    const int bits = precision + (e < 0 ? -e : 0);
    return {shifted_left(BigNatural(m), e + bits), BigNatural(), bits, 0, false};
  }
  // H = pi/2 * 2^bits to within d; x * 2^bits = k H + R; then
  // r = x - k pi/2 is R * 2^-bits to within (k + 1) d units.
  const int bits = precision + 64 + (e + 53 > 0 ? e + 53 : 0);
  const ScaledPi pi = pi_times_power_of_two(bits - 1);
  BigNatural r = shifted_left(BigNatural(m), e + bits);
  BigNatural k = divide(r, pi.value);
  int quadrant = static_cast<int>(k.bits_at(0) & 3);
  bool negative = false;
  if (compare(shifted_left(r, 1), pi.value) > 0) {
    r = difference(pi.value, r);
    negative = true;
    quadrant = (quadrant + 1) & 3;
  }
  k.add(BigNatural(1));
  BigNatural error = product(k, BigNatural(pi.error));
  // The series needs only the bits that count for r: drop the rest.
  const int surplus = static_cast<int>(r.bit_length()) - (precision + 64);
  if (surplus > 0) {
    return {shifted_right(r, surplus), sum(shifted_right(error, surplus), BigNatural(2)), bits - surplus, quadrant,
            negative};
  }
  return {r, error, bits, quadrant, negative};
}

struct Series {
  BigNatural value;
  BigNatural error;
};

// sin r (odd) or cos r (even) of 0 <= r <= pi/4 in fixed point. A term is
// the previous one times t = r^2, divided by the next two integers, each
// step truncated; with t <= 0.62 the terms' errors stay below about two
// units and the error of r passes through about twice at most.
Series series(const Reduced& in, bool odd) {
  const BigNatural t = shifted_right(product(in.r, in.r), in.bits);
  const BigNatural t_error =
      sum(sum(shifted_left(in.error, 1), shifted_right(product(in.error, in.error), in.bits)), BigNatural(2));
  BigNatural term = odd ? in.r : shifted_left(BigNatural(1), in.bits);
  BigNatural plus = term, minus;
  std::uint64_t terms = 0;
  for (std::uint32_t n = odd ? 2 : 1;; n += 2) {
    term = shifted_right(product(term, t), in.bits);
    term.divide_by(n * (n + 1));
    if (term.is_zero()) break;
    (++terms % 2 == 1 ? minus : plus).add(term);
  }
  return {difference(plus, minus), sum(sum(shifted_left(in.error, 1), t_error), BigNatural(3 * terms + 16))};
}

// value * 2^-bits rounded, from its top 128 bits and whether any follow.
double round_scaled(const BigNatural& value, int bits, bool negative) {
  const int width = static_cast<int>(value.bit_length());
  const int drop = width > 128 ? width - 128 : 0;
  return round_to_double(value.bits_at(static_cast<std::size_t>(drop)),
                         value.any_bit_below(static_cast<std::size_t>(drop)), drop - bits, negative);
}

}  // namespace

double exact(Function f, double x) {
  const auto bits = bit_cast<std::uint64_t>(x);
  const bool x_negative = bits >> 63;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0 && fraction == 0) return f == Function::sine ? x : 1.0;
  const std::uint64_t m = biased != 0 ? fraction | (std::uint64_t{1} << 52) : fraction;
  const int e = biased != 0 ? biased - 1075 : -1074;

  double result = 0;
  // A safety stop far beyond any precision a double has been found to need.
  for (int precision = 128; precision <= 1 << 16; precision *= 2) {
    const Reduced reduced = reduce(m, e, precision);
    int quadrant = reduced.quadrant;
    if (f == Function::cosine) quadrant = (quadrant + 1) & 3;
    const bool odd = quadrant == 0 || quadrant == 2;
    bool negative = odd ? reduced.negative != (quadrant == 2) : quadrant == 3;
    if (f == Function::sine && x_negative) negative = !negative;
    const Series s = series(reduced, odd);
    result = round_scaled(s.value, reduced.bits, negative);
    if (compare(s.value, s.error) <= 0) continue;
    const double low = round_scaled(difference(s.value, s.error), reduced.bits, negative);
    const double high = round_scaled(sum(s.value, s.error), reduced.bits, negative);
    if (bit_cast<std::uint64_t>(low) == bit_cast<std::uint64_t>(high)) return low;
  }
  return result;
}

}  // namespace symulacje::trig
