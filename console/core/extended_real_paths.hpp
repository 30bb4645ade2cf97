// The fast paths of ExtendedReal's arithmetic, inline, and the exact code
// they fall back on. Each fast path handles the common operands (normal
// numbers well inside the range, zeros) and says when it cannot decide;
// the exact code handles everything. Sums and products are exact in two
// 64-bit words; quotients come from a 128 / 64-bit divide, or from
// error-free transformations in hardware doubles (the exact product of two
// doubles by fused multiply-add or by Dekker's split) rounded once to a
// 64-bit significand by bit work. Included by extended_real.hpp, after the
// class.
#pragma once

#include <cstdint>

#include "core/bit_cast.hpp"

namespace symulacje::extended_paths {

// How products and quotients are found where the operands allow a fast
// path. Every path gives the same results; the layer picks the fastest for
// the target (kPath), and the tests run each.
enum class Path {
  fma,      // error-free transformations, exact products by fused multiply-add
  split,    // error-free transformations, exact products by Dekker's split
  integer,  // the 128 / 64-bit divide: one instruction on x86-64, two 64-bit divides elsewhere
  exact,    // the exact code alone
};

// The path the layer takes, chosen on orbita's flight, where the integer
// path beats the error-free transformations on every machine measured:
// x86-64's divide with or without fused multiply-add; long division in
// WebAssembly (no fused multiply-add, no divide wider than 64 / 64 bits)
// by a tenth over Dekker's split; on aarch64 under qemu by a quarter over
// fused multiply-add. The transformations stay, tested against the x87
// both ways (fused multiply-add gives what Dekker's split gives, on any
// machine), for a machine where they would win.
inline constexpr Path kPath = Path::integer;

// Everything, specials included: the code the fast paths fall back on.
ExtendedReal exact_sum(ExtendedReal a, ExtendedReal b);
ExtendedReal exact_difference(ExtendedReal a, ExtendedReal b);
ExtendedReal exact_product(ExtendedReal a, ExtendedReal b);
ExtendedReal exact_quotient(ExtendedReal a, ExtendedReal b);

namespace detail {

// Inlined at every call, however large: a call passes the operands through
// memory (in WebAssembly always), which costs more than the operation.
#define SYMULACJE_ALWAYS_INLINE [[gnu::always_inline]] inline

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr int kBias = 16383;

constexpr unsigned biased_exponent(ExtendedReal a) { return a.sign_exponent() & 0x7FFFu; }
constexpr bool is_zero(ExtendedReal a) { return (a.sign_exponent() & 0x7FFF) == 0 && a.significand() == 0; }
constexpr std::uint16_t sign_of(bool negative) { return negative ? 0x8000 : 0; }
constexpr bool is_normal(unsigned exponent) { return exponent - 1 < 0x7FFE; }
// Exponents within 8000 of 1: a product or quotient of two of them, however
// rounded, is a normal number.
constexpr bool is_central(unsigned exponent) { return exponent - (kBias - 8000) <= 16000; }

// (high, low) rounded to nearest even at high's last place, with high's
// top bit set, at a biased exponent; false when the result leaves the
// normal range (the exact code then handles it).
SYMULACJE_ALWAYS_INLINE bool round_words(bool negative, std::int64_t exponent, std::uint64_t high, std::uint64_t low,
                                         ExtendedReal& result) {
  constexpr std::uint64_t half = kIntegerBit;
  if (low > half || (low == half && (high & 1) != 0)) {
    if (++high == 0) {
      high = kIntegerBit;
      ++exponent;
    }
  }
  if (exponent < 1 || exponent > 0x7FFE) return false;
  result = ExtendedReal::from_bits(static_cast<std::uint16_t>(sign_of(negative) | exponent), high);
  return true;
}

// The exact 128-bit product of two 64-bit numbers.
SYMULACJE_ALWAYS_INLINE void multiply_wide(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  high = static_cast<std::uint64_t>(p >> 64);
  low = static_cast<std::uint64_t>(p);
#else
  // Four products of 32-bit halves, each exact in 64 bits.
  const std::uint64_t a1 = a >> 32, a0 = a & 0xFFFFFFFF, b1 = b >> 32, b0 = b & 0xFFFFFFFF;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
  low = (middle << 32) | (p00 & 0xFFFFFFFF);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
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

// A significand as the double of its top 53 bits and the double of the 11
// bits below, scaled to [1, 2): the two add up to it exactly.
SYMULACJE_ALWAYS_INLINE double significand_high(std::uint64_t m) {
  return bit_cast<double>((m >> 11) + (std::uint64_t{0x3FE} << 52));
}
SYMULACJE_ALWAYS_INLINE double significand_low(std::uint64_t m) {
  return static_cast<double>(static_cast<std::int64_t>(m & 0x7FF)) * 0x1p-63;
}

// s + t, with s positive and |t| at most half of s's last place, rounded to
// a 64-bit significand at biased exponent `exponent` plus s's own; false
// when s + t lies within 2^-30 of a last place of halfway between two
// results, too close for the error of its approximation (under 2^-36 of a
// last place here) to leave the rounding decided.
SYMULACJE_ALWAYS_INLINE bool round_pair(bool negative, std::int64_t exponent, double s, double t,
                                        ExtendedReal& result) {
  const auto bits = bit_cast<std::uint64_t>(s);
  int e = static_cast<int>(bits >> 52) - 1023;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // t in units of the 64-bit significand's last place: at most 2^10, exact.
  // Just below a power of two the places are half as wide: there, twice
  // that, below a significand of 2^64 (which the 64-bit word wraps to 0).
  const bool below = fraction == 0 && t < 0;
  const double places = t * bit_cast<double>(static_cast<std::uint64_t>(1023 + 63 + (below ? 1 : 0) - e) << 52);
  const std::uint64_t base = below ? 0 : (fraction | (std::uint64_t{1} << 52)) << 11;
  // Rounded to an integer by adding 1.5 * 2^52, whose last place is 1: the
  // integer is then the low bits of the sum, and what rounding took off is
  // exact.
  constexpr double kRounder = 0x1.8p52;
  const double sum = places + kRounder;
  const double off = places - (sum - kRounder);
  if (off > 0.5 - 0x1p-30 || off < -0.5 + 0x1p-30) return false;
  std::uint64_t kept = base + (bit_cast<std::uint64_t>(sum) - bit_cast<std::uint64_t>(kRounder));
  if (below) {
    if (kept == 0) {
      kept = kIntegerBit;  // rounded up to the power of two
    } else {
      --e;
    }
  }
  result = ExtendedReal::from_bits(static_cast<std::uint16_t>(sign_of(negative) | (exponent + e)), kept);
  return true;
}

}  // namespace detail

// a + b where both are normal or zero and so is the result; false otherwise.
SYMULACJE_ALWAYS_INLINE bool fast_sum(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  using namespace detail;
  unsigned ea = biased_exponent(a), eb = biased_exponent(b);
  if (is_normal(ea) && is_normal(eb)) {
    std::uint64_t ml = a.significand(), ms = b.significand();
    bool negative = a.signbit();
    if (ea < eb || (ea == eb && ml < ms)) {
      const std::uint64_t m = ml;
      ml = ms;
      ms = m;
      const unsigned e = ea;
      ea = eb;
      eb = e;
      negative = b.signbit();
    }
    const unsigned gap = ea - eb;
    // Below a quarter of the larger's last place: the larger, rounded, is
    // the sum (just under a power of two the places are half as wide, still
    // more than twice the smaller).
    if (gap >= 66) {
      result = ExtendedReal::from_bits(static_cast<std::uint16_t>(sign_of(negative) | ea), ml);
      return true;
    }
    if (gap > 63) return false;
    // The smaller, lined up: the part within the larger's places and the
    // part below them, exact in two words.
    const std::uint64_t within = ms >> gap, below = gap == 0 ? 0 : ms << (64 - gap);
    std::uint64_t high, low;
    std::int64_t exponent = ea;
    if (a.signbit() == b.signbit()) {
      high = ml + within;
      low = below;
      if (high < ml) {  // a carry out: one place up (low's last bit is 0, nothing is lost)
        low = (high << 63) | (low >> 1);
        high = (high >> 1) | kIntegerBit;
        ++exponent;
      }
    } else {
      low = 0 - below;
      high = ml - within - (below != 0 ? 1 : 0);
      if (high == 0 && low == 0) {
        result = ExtendedReal();
        return true;
      }
      if (high == 0) {
        high = low;
        low = 0;
        exponent -= 64;
      }
      const int lead = __builtin_clzll(high);
      if (lead > 0) {
        high = (high << lead) | (low >> (64 - lead));
        low <<= lead;
        exponent -= lead;
      }
    }
    return round_words(negative, exponent, high, low, result);
  }
  // A zero and a normal number or zero.
  if (is_zero(a) && (is_normal(eb) || is_zero(b))) {
    result = is_zero(b) ? ExtendedReal::from_bits(sign_of(a.signbit() && b.signbit()), 0) : b;
    return true;
  }
  if (is_zero(b) && is_normal(ea)) {
    result = a;
    return true;
  }
  return false;
}

// a * b where both are zero or well inside the range; false otherwise, and
// where the approximation cannot decide the rounding.
SYMULACJE_ALWAYS_INLINE bool fast_product(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  using namespace detail;
  {
    const unsigned ea = biased_exponent(a), eb = biased_exponent(b);
    const bool negative = a.signbit() != b.signbit();
    if (is_central(ea) && is_central(eb)) {
      const std::int64_t exponent = static_cast<std::int64_t>(ea) + eb - kBias;
      std::uint64_t high, low;
      multiply_wide(a.significand(), b.significand(), high, low);
      if ((high & kIntegerBit) == 0) {
        high = (high << 1) | (low >> 63);
        low <<= 1;
        return round_words(negative, exponent, high, low, result);
      }
      return round_words(negative, exponent + 1, high, low, result);
    }
    if ((is_zero(a) && (is_normal(eb) || is_zero(b))) || (is_zero(b) && is_normal(ea))) {
      result = ExtendedReal::from_bits(sign_of(negative), 0);
      return true;
    }
    return false;
  }
}

// a / b where both are well inside the range, or a is zero and b normal;
// false otherwise, and where the approximation cannot decide the rounding.
template <Path kVia = kPath>
SYMULACJE_ALWAYS_INLINE bool fast_quotient(ExtendedReal a, ExtendedReal b, ExtendedReal& result) {
  using namespace detail;
  if constexpr (kVia == Path::exact) {
    return false;
  } else {
    const unsigned ea = biased_exponent(a), eb = biased_exponent(b);
    const bool negative = a.signbit() != b.signbit();
    if (is_central(ea) && is_central(eb)) {
      const std::int64_t exponent = static_cast<std::int64_t>(ea) - eb + kBias;
      if constexpr (kVia == Path::integer) {
        const std::uint64_t ma = a.significand(), mb = b.significand();
        std::uint64_t remainder;
        if (ma >= mb) {
          // A quotient of 65 bits: its leading 1 and 64 more, of which the
          // last is the first one dropped; the remainder is sticky.
          const std::uint64_t quotient = divide_wide(ma - mb, 0, mb, remainder);
          return round_words(negative, exponent, kIntegerBit | (quotient >> 1),
                             (quotient << 63) | (remainder != 0 ? 1 : 0), result);
        }
        // A quotient of 64 bits: the next bit from the remainder, then sticky.
        const std::uint64_t quotient = divide_wide(ma, 0, mb, remainder);
        const bool next = remainder >= mb - remainder;  // twice the remainder reaches the divisor
        const std::uint64_t rest = next ? remainder - (mb - remainder) : remainder;
        return round_words(negative, exponent - 1, quotient, (next ? kIntegerBit : 0) | (rest != 0 ? 1 : 0), result);
      } else {
        const double ah = significand_high(a.significand()), al = significand_low(a.significand());
        const double bh = significand_high(b.significand()), bl = significand_low(b.significand());
        // A first quotient, then what it leaves of the dividend (ah - p is
        // exact, p being that close to ah), divided again.
        const double reciprocal = 1.0 / bh;
        const double q = ah * reciprocal;
        const double p = q * bh;
        const double remainder = (((ah - p) - product_error<kVia>(q, bh, p)) + al) - q * bl;
        const double correction = remainder * reciprocal;
        const double s = q + correction;
        return round_pair(negative, exponent, s, correction - (s - q), result);
      }
    }
    if (is_zero(a) && is_normal(eb)) {
      result = ExtendedReal::from_bits(sign_of(negative), 0);
      return true;
    }
    return false;
  }
}

}  // namespace symulacje::extended_paths
