// The fast paths of ExtendedReal's arithmetic, inline, and the exact code
// they fall back on. Each fast path works on the plain form's two doubles
// (core/extended_real.hpp) with error-free transformations: the exact sum
// of two doubles in two (TwoSum), the exact product (by fused multiply-add,
// or by Dekker's split where there is none), the remainder of a quotient;
// then rounds the result once to a 64-bit significand, in doubles too
// (round_to_64). It says when it cannot decide: a result out of its range,
// a boxed operand (whose NaN high makes the result's high a NaN), or a
// result too close to halfway between two 64-bit values for its error
// bound. The exact code, on the encoding, handles everything. Included by
// extended_real.hpp, after the class.
#pragma once

#include <cstdint>

#include "core/bit_cast.hpp"

namespace symulacje::extended_paths {

// How the exact products of doubles are found. Every path gives the same
// results; the layer picks the fastest for the target (kPath), and the
// tests run each.
enum class Path {
  fma,    // by fused multiply-add
  split,  // by Dekker's split, in plain products and sums
  exact,  // none: the exact code alone
};

// Fused multiply-add where the target has it as an instruction (aarch64
// always, x86-64 built for it), Dekker's split elsewhere (WebAssembly has
// no fused multiply-add; on x86-64 without it the library's function is a
// call).
#if defined(__aarch64__) || defined(__FMA__)
inline constexpr Path kPath = Path::fma;
#else
inline constexpr Path kPath = Path::split;
#endif

// Everything, specials included: the code the fast paths fall back on.
ExtendedReal exact_sum(ExtendedReal a, ExtendedReal b);
ExtendedReal exact_difference(ExtendedReal a, ExtendedReal b);
ExtendedReal exact_product(ExtendedReal a, ExtendedReal b);
ExtendedReal exact_quotient(ExtendedReal a, ExtendedReal b);

namespace detail {

// Inlined at every call, however large: a call passes the operands through
// memory (in WebAssembly always), which costs more than the operation.
#define SYMULACJE_ALWAYS_INLINE [[gnu::always_inline]] inline

constexpr std::uint64_t kMagnitude = ~(std::uint64_t{1} << 63);
constexpr std::uint64_t kExponentField = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t kOnePlace = std::uint64_t{1} << 52;  // 1 in the exponent field

SYMULACJE_ALWAYS_INLINE std::uint64_t bits_of(double x) { return bit_cast<std::uint64_t>(x); }

// A double's magnitude in [2^-950, 2^1022): where the error terms of sums,
// products and remainders are exact doubles and a 64-bit significand's
// last place (and half of it) a normal double. Zeros, infinities and NaNs
// are outside.
SYMULACJE_ALWAYS_INLINE bool in_range(double x) {
  constexpr std::uint64_t lowest = std::uint64_t{1023 - 950} << 53, highest = std::uint64_t{1023 + 1022} << 53;
  return (bits_of(x) << 1) - lowest < highest - lowest;
}

// s + w rounded to a 64-bit significand, as a plain pair, where s is in
// range and |w| at most half of s's last place; false where the part
// rounded off lies within 2^-30 of a last place of halfway between two
// 64-bit values (the error bound of every caller's w is far below that),
// unless s + w is exact, whose ties round to even.
SYMULACJE_ALWAYS_INLINE bool round_to_64(double s, double w, bool exact, ExtendedReal& result) {
  // The 64-bit last place: s's over 2^11, half that where s is a power of
  // two and w takes the value below it (one off s's magnitude is then in
  // the binade below).
  const std::uint64_t sb = bits_of(s);
  const std::uint64_t magnitude = (sb & kMagnitude) - ((sb ^ bits_of(w)) >> 63);
  const std::uint64_t place = (magnitude & kExponentField) - 63 * kOnePlace;
  // w rounded to a multiple of the place, to nearest even, by adding and
  // taking off 1.5 * 2^52 places, whose last place is one place.
  const double rounder = bit_cast<double>(place + 52 * kOnePlace + (kOnePlace >> 1));
  const double kept = (w + rounder) - rounder;
  const double off = __builtin_fabs(w - kept);
  const double half = bit_cast<double>(place - kOnePlace);
  const double near_half = bit_cast<double>(place - kOnePlace - (std::uint64_t{1} << 24));  // half * (1 - 2^-29)
  if (!(off < near_half) && !(exact && off <= half)) return false;
  const double high = s + kept;
  result = ExtendedReal::from_pair(high, kept - (high - s));
  return true;
}

// floor((high * 2^64 + low) / divisor) and its remainder; high < divisor,
// and the divisor's top bit set. Long division in two digits of 32 bits,
// each found by a 64 / 32-bit divide and corrected (Knuth's algorithm D):
// for machines whose widest divide is 64 / 64 bits.
inline std::uint64_t divide_by_digits(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                      std::uint64_t& remainder) {
  constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
  const std::uint64_t d1 = divisor >> 32, d0 = divisor & 0xFFFFFFFF;
  const std::uint64_t n1 = low >> 32, n0 = low & 0xFFFFFFFF;
  std::uint64_t q1 = high / d1, rest = high - q1 * d1;
  while (q1 >= kDigit || q1 * d0 > kDigit * rest + n1) {
    --q1;
    rest += d1;
    if (rest >= kDigit) break;
  }
  // What the first digit leaves: below the divisor, so exact modulo 2^64.
  const std::uint64_t middle = high * kDigit + n1 - q1 * divisor;
  std::uint64_t q0 = middle / d1;
  rest = middle - q0 * d1;
  while (q0 >= kDigit || q0 * d0 > kDigit * rest + n0) {
    --q0;
    rest += d1;
    if (rest >= kDigit) break;
  }
  remainder = middle * kDigit + n0 - q0 * divisor;
  return q1 * kDigit + q0;
}

SYMULACJE_ALWAYS_INLINE std::uint64_t divide_wide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                                  std::uint64_t& remainder) {
#if defined(__x86_64__)
  // One instruction does it; the compiler would call a general 128-bit division.
  std::uint64_t quotient;
  asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor) : "cc");
  return quotient;
#else
  return divide_by_digits(high, low, divisor, remainder);
#endif
}

// The low part of the exact product a * b = p + error, p = a * b rounded.
template <Path kVia>
SYMULACJE_ALWAYS_INLINE double product_error(double a, double b, double p) {
  if constexpr (kVia == Path::fma) {
    return __builtin_fma(a, b, -p);
  } else {
    // Dekker: each factor split into two halves of 26 bits, whose products
    // are exact.
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double ca = kSplitter * a, a_high = ca - (ca - a), a_low = a - a_high;
    const double cb = kSplitter * b, b_high = cb - (cb - b), b_low = b - b_high;
    return ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low;
  }
}


}  // namespace detail

// a + b; false where it cannot decide.
SYMULACJE_ALWAYS_INLINE bool fast_sum(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  using namespace detail;
  const double ah = a.high(), al = a.low(), bh = b.high(), bl = b.low();
  // TwoSum: s + e is ah + bh exactly (e a NaN where s overflows).
  const double s = ah + bh, bv = s - ah;
  const double e = (ah - (s - bv)) + (bh - bv);
  const bool exact = al == 0 && bl == 0;
  double high = s, low = e;
  if (exact) {
    // A sum exact in a double, zeros of either sign and subnormals included.
    if (e == 0) {
      result = ExtendedReal::from_pair(s, 0);
      return true;
    }
  } else {
    // The lows and the error: exact where the operands' exponents are
    // within 41 of each other, within 2^-39 of a last place otherwise (no
    // cancellation then). The total, by TwoSum again, as high + low.
    const double w = e + (al + bl);
    high = s + w;
    const double v = high - s;
    low = (s - (high - v)) + (w - v);
  }
  if (!in_range(high)) [[unlikely]] {
    if (high == 0 && !exact) {  // lows that cancel too: +0, as the hardware's x - x
      result = ExtendedReal();
      return true;
    }
    return false;
  }
  return round_to_64(high, low, exact, result);
}

// a * b; false where it cannot decide.
template <Path kVia = kPath>
SYMULACJE_ALWAYS_INLINE bool fast_product(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  using namespace detail;
  if constexpr (kVia == Path::exact) {
    return false;
  } else {
    const double ah = a.high(), al = a.low(), bh = b.high(), bl = b.low();
    const double p = ah * bh;
    if (!in_range(p)) [[unlikely]] {
      if (p == 0 && (ah == 0 || bh == 0)) {  // a zero factor, the other finite: a signed zero
        result = ExtendedReal::from_pair(p, 0);
        return true;
      }
      return false;
    }
    const double e = product_error<kVia>(ah, bh, p);
    if (al == 0 && bl == 0) {
      if (e == 0) {
        result = ExtendedReal::from_pair(p, 0);
        return true;
      }
      return round_to_64(p, e, true, result);
    }
    // The cross products added to the error, within 2^-38 of a last place
    // (al * bl, below 2^-50 of one, left out).
    double c;
    if constexpr (kVia == Path::fma) {
      c = __builtin_fma(al, bh, __builtin_fma(ah, bl, e));
    } else {
      c = e + (ah * bl + al * bh);
    }
    const double high = p + c;
    return round_to_64(high, c - (high - p), false, result);
  }
}

// a / b; false where it cannot decide. (No quotient of two 64-bit values
// lies exactly halfway between two of them, so none is given up for being
// exact.)
template <Path kVia = kPath>
SYMULACJE_ALWAYS_INLINE bool fast_quotient(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  using namespace detail;
  if constexpr (kVia == Path::exact) {
    return false;
  } else {
    const double ah = a.high(), al = a.low(), bh = b.high(), bl = b.low();
    const double q = ah / bh;
    // A dividend from 2^-900 up keeps the remainder below exact.
    if (!in_range(q) || !(__builtin_fabs(ah) >= 0x1p-900)) [[unlikely]] {
      if (q == 0 && ah == 0) {  // zero over a finite nonzero divisor
        result = ExtendedReal::from_pair(q, 0);
        return true;
      }
      return false;
    }
    // What q leaves of the dividend, ah - q * bh exactly, then with the
    // lows; divided again, it corrects q to within 2^-39 of a last place.
    double rest;
    if constexpr (kVia == Path::fma) {
      rest = __builtin_fma(-q, bl, __builtin_fma(-q, bh, ah) + al);
    } else {
      const double p = q * bh;
      rest = (((ah - p) - product_error<kVia>(q, bh, p)) + al) - q * bl;
    }
    const double correction = rest / bh;
    const double high = q + correction;
    return round_to_64(high, correction - (high - q), false, result);
  }
}

}  // namespace symulacje::extended_paths
