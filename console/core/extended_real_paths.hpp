// The fast paths of ExtendedReal's arithmetic, inline, and the exact code
// they fall back on. Each fast path works on the plain form's two doubles
// (core/extended_real.hpp) with error-free transformations: the exact sum
// of two doubles in two (TwoSum), the exact product (by fused multiply-add,
// or by Dekker's split where there is none), the remainder of a quotient;
// then rounds the result once to a 64-bit significand, in doubles too
// (round_to_64). Where it cannot decide (a result out of its range, a
// boxed operand, whose NaN high makes the result's high a NaN, or a result
// too close to halfway between two 64-bit values for its error bound) it
// returns what the fallback it is given makes of its operands: for the
// operators the exact code, which on the encoding handles everything; for
// fast_sum and the others, which say whether the fast path decided, a value
// that is not plain. Included by extended_real.hpp, after the class.
#pragma once

#include <cstdint>

#include "core/bit_cast.hpp"

namespace symulacje::extended_paths {

// How the exact products of doubles are found. Every path gives the same
// results; the layer picks the fastest for the target (kPath), and the
// tests run each.
enum class Path {
  fma,             // by fused multiply-add
  split,           // by Dekker's split, in plain products and sums
  fma_if_present,  // x86-64: fused multiply-add where the processor has it (asked once), else the split
  exact,           // none: the exact code alone
};

// Fused multiply-add where the target has it as an instruction (aarch64
// always, x86-64 built for it); on other x86-64 builds where the processor
// has it, by its instruction written out (the compiler's would be a call);
// Dekker's split elsewhere (WebAssembly has no fused multiply-add).
#if defined(__aarch64__) || defined(__FMA__)
inline constexpr Path kPath = Path::fma;
#elif defined(__x86_64__)
inline constexpr Path kPath = Path::fma_if_present;
#else
inline constexpr Path kPath = Path::split;
#endif

// The calls the fast paths make where they cannot decide, rarely taken.
// On x86-64 they follow the Windows convention, in which the callee keeps
// xmm6 to xmm15: the System V one keeps no vector register, so every real
// live across such a call, taken or not, would be saved to the stack on
// the common path. Each result depends on the operands alone (no state,
// no flags), which lets the compiler compute a repeated expression once.
#if defined(__x86_64__)
#define SYMULACJE_RARE_CALL [[gnu::const, gnu::ms_abi]]
#else
#define SYMULACJE_RARE_CALL [[gnu::const]]
#endif

// Everything, specials included: the code the fast paths fall back on.
SYMULACJE_RARE_CALL ExtendedReal exact_sum(ExtendedReal a, ExtendedReal b);
SYMULACJE_RARE_CALL ExtendedReal exact_difference(ExtendedReal a, ExtendedReal b);
SYMULACJE_RARE_CALL ExtendedReal exact_product(ExtendedReal a, ExtendedReal b);
SYMULACJE_RARE_CALL ExtendedReal exact_quotient(ExtendedReal a, ExtendedReal b);

namespace detail {

// Inlined at every call, however large: a call passes the operands through
// memory (in WebAssembly always), which costs more than the operation.
#define SYMULACJE_ALWAYS_INLINE [[gnu::always_inline]] inline

constexpr std::uint64_t kMagnitude = ~(std::uint64_t{1} << 63);
constexpr std::uint64_t kExponentField = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t kOnePlace = std::uint64_t{1} << 52;  // 1 in the exponent field

SYMULACJE_ALWAYS_INLINE std::uint64_t bits_of(double x) { return bit_cast<std::uint64_t>(x); }
// x == 0 by its bits: the compiler's comparison of doubles also tests for
// NaN, which a zero test need not.
SYMULACJE_ALWAYS_INLINE bool is_zero(double x) { return (bits_of(x) << 1) == 0; }

// A double's magnitude in [2^-950, 2^1022): where the error terms of sums,
// products and remainders are exact doubles and a 64-bit significand's
// last place (and half of it) a normal double. Zeros, infinities and NaNs
// are outside.
SYMULACJE_ALWAYS_INLINE bool in_range(double x) {
  constexpr std::uint64_t lowest = std::uint64_t{1023 - 950} << 53, highest = std::uint64_t{1023 + 1022} << 53;
  return (bits_of(x) << 1) - lowest < highest - lowest;
}
// The same but for the top, which the paths that call it need not check:
// an infinity there makes a NaN of the rounding's low, which leaves it
// undecided. NaNs are outside.
SYMULACJE_ALWAYS_INLINE bool above_bottom(double x) { return __builtin_fabs(x) >= 0x1p-950; }

// What round_to_64_anyhow, and a fast path asked whether it decided,
// give where they cannot decide: not a plain value.
inline constexpr ExtendedReal kUndecided = ExtendedReal::from_pair(__builtin_nan(""), 0);

// s + w rounded to a 64-bit significand, as a plain pair, where |s| is
// 2^-950 or more (an infinity or a NaN leaves it undecided) and |w| at most
// a few of s's last places; undecided where the part
// rounded off lies within 2^-30 of a last place of halfway between two
// 64-bit values (the error bound of every caller's w is far below that),
// unless s + w is exact, whose ties round to even. Every case: s a power
// of two (the last place halves below it), |w| over half of s's last place,
// the result's low reaching half of it.
[[gnu::noinline]] SYMULACJE_RARE_CALL inline ExtendedReal round_to_64_anyhow(double s, double w, bool exact) {
  // Normalized first: s + w as high + low, |low| at most half high's last place.
  const double high = s + w, v = high - s;
  const double low = (s - (high - v)) + (w - v);
  if (!in_range(high)) return kUndecided;
  // The 64-bit last place: high's over 2^11, half that where high is a
  // power of two and low takes the value below it (one off high's
  // magnitude is then in the binade below).
  const std::uint64_t hb = bits_of(high);
  const std::uint64_t magnitude = (hb & kMagnitude) - ((hb ^ bits_of(low)) >> 63);
  const std::uint64_t place = (magnitude & kExponentField) - 63 * kOnePlace;
  const double rounder = bit_cast<double>(place + 52 * kOnePlace + (kOnePlace >> 1));
  const double kept = (low + rounder) - rounder;
  const double off = __builtin_fabs(low - kept);
  const double half = bit_cast<double>(place - kOnePlace);
  const double near_half = bit_cast<double>(place - kOnePlace - (std::uint64_t{1} << 24));  // half * (1 - 2^-29)
  if (!(off < near_half) && !(exact && off <= half)) return kUndecided;
  const double top = high + kept;
  return ExtendedReal::from_pair(top, kept - (top - high));
}

// The same, for the common case inline: s not a power of two (or w 0), |w|
// below half its last place, and the rounded low too; the rest by
// round_to_64_anyhow. The result's high is s itself then, known before w.
template <class Undecided>
SYMULACJE_ALWAYS_INLINE ExtendedReal round_to_64(double s, double w, bool exact, const Undecided& undecided,
                                                 ExtendedReal a, ExtendedReal b) {
  // 2^E, s's binade; the last place 2^(E-63); w rounded to a multiple of
  // it, to nearest even, by adding and taking off 1.5 * 2^52 of them.
  const std::uint64_t sb = bits_of(s);
  const double binade = bit_cast<double>(sb & kExponentField);
  const double rounder = binade * 0x1.8p-11;
  const double kept = (w + rounder) - rounder;
  const double half_ulp = binade * 0x1p-53;
  // An exact w is rounded to even by the addition, as a 64-bit value would
  // be (s is an even number of last places); an inexact one is decided
  // only away from halfway. (|kept| below half a last place says |w| is
  // too: half is a multiple of the place.)
  const bool near_halfway = !exact && !(__builtin_fabs(w - kept) < binade * (0x1p-64 - 0x1p-93));
  if (!(__builtin_fabs(kept) < half_ulp) || near_halfway || ((sb << 12) == 0 && !is_zero(w))) [[unlikely]] {
    const ExtendedReal r = round_to_64_anyhow(s, w, exact);
    return r.is_plain() ? r : undecided(a, b);
  }
  return ExtendedReal::from_pair(s, kept);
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

#if defined(__x86_64__)
// Whether this processor has fused multiply-add (and the system the state
// its instructions use).
inline const bool kHaveFma = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma") != 0;
}();

// a * b + c and a * b - c rounded once, by the instructions: only where
// kHaveFma.
SYMULACJE_ALWAYS_INLINE double fma_instruction(double a, double b, double c) {
  asm("vfmadd231sd %2, %1, %0" : "+x"(c) : "x"(a), "x"(b));
  return c;
}
SYMULACJE_ALWAYS_INLINE double fms_instruction(double a, double b, double c) {
  asm("vfmsub231sd %2, %1, %0" : "+x"(c) : "x"(a), "x"(b));
  return c;
}
#endif

// Whether a path takes fused multiply-add here.
template <Path kVia>
SYMULACJE_ALWAYS_INLINE bool fused() {
  if constexpr (kVia == Path::fma) {
    return true;
  } else if constexpr (kVia == Path::fma_if_present) {
#if defined(__x86_64__)
    return kHaveFma;
#else
    return false;
#endif
  } else {
    return false;
  }
}

SYMULACJE_ALWAYS_INLINE double fused_multiply_add(double a, double b, double c) {
#if defined(__x86_64__) && !defined(__FMA__)
  // Without the instruction in the build, the compiler calls the library.
  if (kHaveFma) return fma_instruction(a, b, c);
#endif
  return __builtin_fma(a, b, c);
}
SYMULACJE_ALWAYS_INLINE double fused_multiply_subtract(double a, double b, double c) {
#if defined(__x86_64__) && !defined(__FMA__)
  if (kHaveFma) return fms_instruction(a, b, c);
#endif
  return __builtin_fma(a, b, -c);
}

// a * b + c: rounded once by fused multiply-add, twice otherwise (where
// the callers' error bounds allow it).
template <Path kVia>
SYMULACJE_ALWAYS_INLINE double multiply_add(double a, double b, double c) {
  if (fused<kVia>()) return fused_multiply_add(a, b, c);
  return a * b + c;
}

// The low part of the exact product a * b = p + error, p = a * b rounded.
template <Path kVia>
SYMULACJE_ALWAYS_INLINE double product_error(double a, double b, double p) {
  if (fused<kVia>()) return fused_multiply_subtract(a, b, p);
  // Dekker: a factor split into two halves of 26 bits, whose products with
  // a factor of 26 bits are exact; a factor of 26 bits or fewer (a float,
  // say) needs no split, and two of them have an exact product.
  constexpr std::uint64_t kBelow26Bits = 0x7FFFFFF;
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const bool a_short = (bit_cast<std::uint64_t>(a) & kBelow26Bits) == 0;
  const bool b_short = (bit_cast<std::uint64_t>(b) & kBelow26Bits) == 0;
  if (a_short && b_short) return p - p;  // 0, or a NaN where p overflowed
  if (a_short || b_short) {
    const double long_factor = a_short ? b : a, short_factor = a_short ? a : b;
    const double c = kSplitter * long_factor, high = c - (c - long_factor), low = long_factor - high;
    return (high * short_factor - p) + low * short_factor;
  }
  const double ca = kSplitter * a, a_high = ca - (ca - a), a_low = a - a_high;
  const double cb = kSplitter * b, b_high = cb - (cb - b), b_low = b - b_high;
  return ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low;
}

}  // namespace detail

// For the callers that ask whether the fast path decided.
inline constexpr auto give_undecided = [](ExtendedReal, ExtendedReal) { return detail::kUndecided; };

namespace detail {

// a + b, or a - b; undecided(a, b) where it cannot decide.
template <bool kDifference, class Undecided>
SYMULACJE_ALWAYS_INLINE ExtendedReal sum_or_difference(ExtendedReal a, ExtendedReal b, const Undecided& undecided) {
  const double ah = a.high(), al = a.low(), bh = b.high(), bl = b.low();
  // TwoSum: s + e is ah + bh (or ah - bh) exactly (e a NaN where s
  // overflows, or an operand is infinite or a NaN). The difference's own
  // operations, not the sum's of a negated b: the same bits, one fewer.
  const double s = kDifference ? ah - bh : ah + bh, bv = s - ah;
  const double e = kDifference ? (ah - (s - bv)) - (bh + bv) : (ah - (s - bv)) + (bh - bv);
  if (is_zero(al) && is_zero(bl)) {
    // A sum exact in a double, zeros of either sign and subnormals included.
    if (is_zero(e)) return ExtendedReal::from_pair(s, 0);
    return above_bottom(s) ? round_to_64(s, e, true, undecided, a, b) : undecided(a, b);
  }
  // The lows and the error: exact where the operands' exponents are within
  // 41 of each other, within 2^-39 of a last place otherwise (no
  // cancellation then).
  const double w = e + (kDifference ? al - bl : al + bl);
  if (!above_bottom(s)) [[unlikely]] {
    // The highs cancelled: the lows are the sum (+0 if they cancel too, as
    // the hardware's x - x).
    if (!is_zero(s)) return undecided(a, b);
    if (is_zero(w)) return ExtendedReal();
    const ExtendedReal r = round_to_64_anyhow(s, w, false);
    return r.is_plain() ? r : undecided(a, b);
  }
  return round_to_64(s, w, false, undecided, a, b);
}

}  // namespace detail

// a + b; undecided(a, b) where it cannot decide.
template <class Undecided>
SYMULACJE_ALWAYS_INLINE ExtendedReal sum(ExtendedReal a, ExtendedReal b, const Undecided& undecided) {
  return detail::sum_or_difference<false>(a, b, undecided);
}
// a - b; undecided(a, b) where it cannot decide.
template <class Undecided>
SYMULACJE_ALWAYS_INLINE ExtendedReal difference(ExtendedReal a, ExtendedReal b, const Undecided& undecided) {
  return detail::sum_or_difference<true>(a, b, undecided);
}

// a * b; undecided(a, b) where it cannot decide.
template <Path kVia = kPath, class Undecided>
SYMULACJE_ALWAYS_INLINE ExtendedReal product(ExtendedReal a, ExtendedReal b, const Undecided& undecided) {
  using namespace detail;
  if constexpr (kVia == Path::exact) {
    return undecided(a, b);
  } else {
    const double ah = a.high(), al = a.low(), bh = b.high(), bl = b.low();
    const double p = ah * bh;
    if (!above_bottom(p)) [[unlikely]] {
      // A zero factor, the other finite: a signed zero.
      return is_zero(p) && (is_zero(ah) || is_zero(bh)) ? ExtendedReal::from_pair(p, 0) : undecided(a, b);
    }
    const double e = product_error<kVia>(ah, bh, p);
    if (is_zero(al) && is_zero(bl)) {
      if (is_zero(e)) return ExtendedReal::from_pair(p, 0);
      return round_to_64(p, e, true, undecided, a, b);
    }
    // The cross products added to the error, within 2^-38 of a last place
    // (al * bl, below 2^-50 of one, left out). Each only where its low is
    // not 0: for an operand just made from a float or a double, the
    // compiler leaves it out.
    double c = e;
    if (!is_zero(bl)) c = multiply_add<kVia>(ah, bl, c);
    if (!is_zero(al)) c = multiply_add<kVia>(al, bh, c);
    return round_to_64(p, c, false, undecided, a, b);
  }
}

// a / b; undecided(a, b) where it cannot decide. (No quotient of two 64-bit
// values lies exactly halfway between two of them, so none is given up for
// being exact.)
template <Path kVia = kPath, class Undecided>
SYMULACJE_ALWAYS_INLINE ExtendedReal quotient(ExtendedReal a, ExtendedReal b, const Undecided& undecided) {
  using namespace detail;
  if constexpr (kVia == Path::exact) {
    return undecided(a, b);
  } else {
    const double ah = a.high(), al = a.low(), bh = b.high(), bl = b.low();
    // The reciprocal beside the quotient: the second division is then a
    // product.
    const double q = ah / bh, reciprocal = 1 / bh;
    // A dividend from 2^-900 up keeps the remainder below exact.
    if (!above_bottom(q) || !(__builtin_fabs(ah) >= 0x1p-900)) [[unlikely]] {
      // Zero over a finite nonzero divisor, or over an infinity.
      return is_zero(q) && is_zero(ah) ? ExtendedReal::from_pair(q, 0) : undecided(a, b);
    }
    // What q leaves of the dividend, ah - q * bh exactly, then with the
    // lows; divided again, it corrects q to within 2^-39 of a last place.
    double rest;
    if (fused<kVia>()) {
      rest = fused_multiply_add(-q, bh, ah);
    } else {
      const double p = q * bh;
      rest = (ah - p) - product_error<kVia>(q, bh, p);
    }
    if (!is_zero(al) || !is_zero(bl)) rest = multiply_add<kVia>(-q, bl, rest + al);
    return round_to_64(q, rest * reciprocal, false, undecided, a, b);
  }
}

// The same, saying whether the fast path decided, with its result.
inline bool fast_sum(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  result = sum(a, b, give_undecided);
  return result.is_plain();
}
inline bool fast_difference(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  result = difference(a, b, give_undecided);
  return result.is_plain();
}
template <Path kVia = kPath>
bool fast_product(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  result = product<kVia>(a, b, give_undecided);
  return result.is_plain();
}
template <Path kVia = kPath>
bool fast_quotient(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  result = quotient<kVia>(a, b, give_undecided);
  return result.is_plain();
}

}  // namespace symulacje::extended_paths
