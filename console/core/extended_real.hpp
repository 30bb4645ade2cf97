// The x87 80-bit extended real in software: a 64-bit significand with an
// explicit integer bit and a 15-bit exponent, rounded to nearest even, with
// the hardware's results (under the 64-bit precision x86-64 Linux sets) for
// arithmetic, square root, comparisons and conversions, NaNs, infinities,
// signed zeros and subnormals included. Where long double is not this
// format, the programs compute in this type instead.
//
// A value is held as two hardware doubles, so that the common values cost
// double arithmetic. "Plain", high not a NaN: the value is exactly high +
// low, high being the value rounded to double (to nearest even) and low the
// rest, which a 64-bit significand keeps within 11 bits; infinities have
// low 0. Floats, doubles and integers of up to 53 bits are plain with low
// 0. A NaN whose significand's low 11 bits are 0 (every NaN made from a
// float or a double) is "short": high that NaN as a double, quiet, low 0.
// Every other value (the other NaNs, the hardware's invalid encodings, the
// values beyond double's range or too near its bottom for low to hold the
// rest) is "boxed": high a signalling NaN carrying the sign, the exponent
// and the integer bit, low the significand's other 63 bits. Hardware
// arithmetic on an infinity or a NaN gives an infinity or a NaN, which the
// fast paths (core/extended_real_paths.hpp) see in their result and leave
// to the exact code, which works on the encoding.
#pragma once

#include <bit>
#include <cfloat>
#include <compare>
#include <cstdint>
#include <type_traits>

#include "core/bit_cast.hpp"

namespace symulacje {

class ExtendedReal {
 public:
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kMaxExponent = 0x7FFF;

  constexpr ExtendedReal() = default;  // +0
  // Every integer of up to 64 bits and every float and double is exact.
  // (Constrained by the trait, not the concept: <concepts> brings the C
  // library's rand along in some C++ libraries, where programs call ours.)
  template <class T>
  requires std::is_integral_v<T>
  constexpr ExtendedReal(T v) {  // NOLINT: converts implicitly, as the built-in reals do
    if constexpr (std::is_signed_v<T>) {
      *this = from_integer(v < 0, v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
    } else {
      *this = from_integer(false, static_cast<std::uint64_t>(v));
    }
  }
  // A float or a double as high, low 0, whatever it is: infinities are
  // plain too, and a NaN is a short NaN (below), made quiet as the
  // hardware's load does.
#if defined(__x86_64__) || defined(__aarch64__)
  // The hardware's widening does just that, NaNs included.
  constexpr ExtendedReal(float v) : high_(v) {}  // NOLINT
#else
  // WebAssembly may widen a NaN to any quiet NaN.
  constexpr ExtendedReal(float v)                                                          // NOLINT
      : high_(v == v ? static_cast<double>(v) : quiet_nan(bit_cast<std::uint32_t>(v))) {}  // NOLINT: v == v is not NaN
#endif
  constexpr ExtendedReal(double v)                                                       // NOLINT
      : high_(v == v ? v : bit_cast<double>(bit_cast<std::uint64_t>(v) | kQuietBit)) {}  // NOLINT

  // The raw encoding: sign in bit 15 of sign_exponent, then the biased
  // exponent; the significand with its integer bit at bit 63. Any encoding
  // is kept as it is, the hardware's invalid ones included.
  static constexpr ExtendedReal from_bits(std::uint16_t sign_exponent, std::uint64_t significand);
  struct Encoding {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    constexpr std::uint16_t exponent() const { return sign_exponent & 0x7FFF; }
    constexpr bool isnan() const { return exponent() == kMaxExponent && (significand << 1) != 0; }
    constexpr bool isinf() const { return exponent() == kMaxExponent && (significand << 1) == 0; }
  };
  constexpr Encoding encoding() const;
  constexpr std::uint16_t sign_exponent() const { return encoding().sign_exponent; }
  constexpr std::uint64_t significand() const { return encoding().significand; }

  // The two doubles, for the fast paths: from_pair takes a plain pair (high
  // finite, high + low exactly the value, high that sum rounded to double).
  static constexpr ExtendedReal from_pair(double high, double low) {
    ExtendedReal r;
    r.high_ = high;
    r.low_ = low;
    return r;
  }
  constexpr double high() const { return high_; }
  constexpr double low() const { return low_; }
  constexpr bool is_plain() const { return high_ == high_; }  // NOLINT: a NaN high is a short NaN or boxed

  // The nearest value to significand × 2^exponent (negated when asked),
  // rounded once. A caller that has dropped nonzero bits below a significand
  // of at least 66 bits marks them by setting its lowest bit.
  static ExtendedReal rounded(bool negative, unsigned __int128 significand, std::int64_t exponent);

  constexpr bool signbit() const { return (bit_cast<std::uint64_t>(high_) >> 63) != 0; }
  constexpr bool isnan() const { return !is_plain() && encoding().isnan(); }
  constexpr bool isinf() const {
    return __builtin_fabs(high_) == __builtin_inf() || (!is_plain() && encoding().isinf());
  }
  constexpr bool isfinite() const {
    return __builtin_fabs(high_) <= DBL_MAX || (!is_plain() && encoding().exponent() != kMaxExponent);
  }

  // Rounded to nearest even; beyond the range an infinity, below it a
  // subnormal or zero. A NaN keeps its sign and the top of its payload.
  explicit operator float() const {
    if (is_plain()) [[likely]] {
      // Rounded to float by high alone, unless high might be halfway
      // between two floats (its low 28 bits 0: so is every such halfway
      // point, below float's normal range too), where low breaks the tie:
      // there high rounded to odd at its last place by low (truncated
      // toward zero, the last bit set) first, which rounds once to float.
      const auto h = bit_cast<std::uint64_t>(high_);
      if ((bit_cast<std::uint64_t>(low_) << 1) == 0 || (h & 0xFFFFFFF) != 0) [[likely]]
        return static_cast<float>(high_);
      const std::uint64_t toward_zero = (h ^ bit_cast<std::uint64_t>(low_)) >> 63;
      return static_cast<float>(bit_cast<double>((h - toward_zero) | 1));
    }
    return narrowed_to_float();
  }
  explicit operator double() const {
    if (is_plain()) [[likely]]
      return high_;
    return narrowed_to_double();
  }
  // Truncated toward zero. NaN, infinities and values whose truncation does
  // not fit give the lowest value of the type, as the hardware's store does.
  explicit operator long long() const { return truncated(64); }
  explicit operator long() const { return static_cast<long>(truncated(static_cast<int>(8 * sizeof(long)))); }
  explicit operator int() const { return static_cast<int>(truncated(32)); }
  explicit operator short() const { return static_cast<short>(truncated(16)); }
  // The low 16 bits of the value truncated toward zero, for any finite
  // value however large; 0 for NaN and infinities.
  std::uint16_t truncated_low16() const {
    // Below 2^52 the truncation of high, one less in magnitude where high is
    // a whole number and low takes the value toward zero; the rest apart.
    if (__builtin_fabs(high_) < 0x1p52) {
      auto whole = static_cast<std::int64_t>(high_);
      if (static_cast<double>(whole) == high_ && low_ != 0 && (low_ < 0) != (high_ < 0)) whole += high_ < 0 ? 1 : -1;
      return static_cast<std::uint16_t>(whole);
    }
    return truncated_low16_wide();
  }

  // Inline, below: the fast paths of core/extended_real_paths.hpp, else
  // the exact code.
  friend inline ExtendedReal operator+(ExtendedReal a, ExtendedReal b);
  friend inline ExtendedReal operator-(ExtendedReal a, ExtendedReal b);
  friend inline ExtendedReal operator*(ExtendedReal a, ExtendedReal b);
  friend inline ExtendedReal operator/(ExtendedReal a, ExtendedReal b);
  // Both signs flip: a boxed value's sign is high's, and low's is not read.
  friend constexpr ExtendedReal operator-(ExtendedReal a) { return from_pair(-a.high_, -a.low_); }
  friend constexpr ExtendedReal operator+(ExtendedReal a) { return a; }
  ExtendedReal& operator+=(ExtendedReal b) { return *this = *this + b; }
  ExtendedReal& operator-=(ExtendedReal b) { return *this = *this - b; }
  ExtendedReal& operator*=(ExtendedReal b) { return *this = *this * b; }
  ExtendedReal& operator/=(ExtendedReal b) { return *this = *this / b; }
  friend ExtendedReal sqrt(ExtendedReal a);

  friend constexpr bool operator==(ExtendedReal a, ExtendedReal b) {
    if (a.is_plain() && b.is_plain()) [[likely]]
      return a.high_ == b.high_ && a.low_ == b.low_;
    return compare(a, b) == 0;
  }
  friend constexpr std::partial_ordering operator<=>(ExtendedReal a, ExtendedReal b) {
    // Rounding to double keeps the order, so plain values order by high,
    // then by low.
    if (a.is_plain() && b.is_plain()) [[likely]] {
      if (a.high_ != b.high_) return a.high_ < b.high_ ? std::partial_ordering::less : std::partial_ordering::greater;
      return a.low_ < b.low_   ? std::partial_ordering::less
             : a.low_ > b.low_ ? std::partial_ordering::greater
                               : std::partial_ordering::equivalent;
    }
    const int c = compare(a, b);
    if (c == kUnordered) return std::partial_ordering::unordered;
    return c < 0   ? std::partial_ordering::less
           : c > 0 ? std::partial_ordering::greater
                   : std::partial_ordering::equivalent;
  }

 private:
  static constexpr int kUnordered = 2;
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
  // A boxed value's high: a signalling NaN, bit 17 set; its integer bit
  // goes to bit 16, its 15-bit exponent to the bits below.
  static constexpr std::uint64_t kBoxed = 0x7FF0000000020000;
  static constexpr int kBoxedIntegerShift = 16;
  // Plain values from an encoding: exponents in double's normal range with
  // room below for the last place of low.
  static constexpr int kPlainLowest = -959, kPlainHighest = 1023;

  static constexpr ExtendedReal from_integer(bool negative, std::uint64_t magnitude) {
    if (magnitude < (std::uint64_t{1} << 53)) {
      const auto v = static_cast<double>(magnitude);
      return from_pair(negative ? -v : v, 0);
    }
    const int lead = __builtin_clzll(magnitude);
    return from_bits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kBias + 63 - lead)), magnitude << lead);
  }

  // -1, 0, 1, or kUnordered when either is a NaN; zeros of both signs equal.
  static constexpr int compare(ExtendedReal x, ExtendedReal y) {
    const Encoding a = x.encoding(), b = y.encoding();
    if (a.isnan() || b.isnan()) return kUnordered;
    const bool a_zero = a.exponent() == 0 && a.significand == 0, b_zero = b.exponent() == 0 && b.significand == 0;
    if (a_zero && b_zero) return 0;
    const bool a_negative = (a.sign_exponent & 0x8000) != 0, b_negative = (b.sign_exponent & 0x8000) != 0;
    if (a_negative != b_negative) return a_negative ? -1 : 1;
    // Same sign: the encodings order the magnitudes.
    const int magnitude = a.exponent() != b.exponent()     ? (a.exponent() < b.exponent() ? -1 : 1)
                          : a.significand != b.significand ? (a.significand < b.significand ? -1 : 1)
                                                           : 0;
    return a_negative ? -magnitude : magnitude;
  }

  // A float NaN as the double the hardware widens it to, quiet.
  static constexpr double quiet_nan(std::uint32_t bits) {
    return bit_cast<double>(static_cast<std::uint64_t>(bits >> 31) << 63 | std::uint64_t{0x7FF} << 52 | kQuietBit |
                            static_cast<std::uint64_t>(bits & 0x7FFFFF) << 29);
  }

  std::int64_t truncated(int bits) const;
  float narrowed_to_float() const;
  double narrowed_to_double() const;
  std::uint16_t truncated_low16_wide() const;

  double high_ = 0;
  double low_ = 0;
};

constexpr ExtendedReal ExtendedReal::from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  const std::uint64_t sign = static_cast<std::uint64_t>(sign_exponent >> 15) << 63;
  const int field = sign_exponent & 0x7FFF;
  if (field == 0 && significand == 0) return from_pair(bit_cast<double>(sign), 0);
  const int e = field - kBias;  // the value is significand × 2^(e - 63)
  if ((significand & kIntegerBit) != 0 && e >= kPlainLowest && e <= kPlainHighest) {
    // Rounded to 53 bits, to nearest even; the low 11 bits, less 2^11 when
    // rounded up, are low in units of 2^(e - 63).
    std::uint64_t kept = significand >> 11;
    const auto rest = static_cast<std::int64_t>(significand & 0x7FF);
    const bool up = rest > 0x400 || (rest == 0x400 && (kept & 1) != 0);
    int exponent = e;
    if (up && ++kept == (std::uint64_t{1} << 53)) {
      kept >>= 1;
      ++exponent;
    }
    if (exponent <= 1023) {
      const double high =
          bit_cast<double>(sign | static_cast<std::uint64_t>(exponent + 1023) << 52 | (kept & kFraction));
      const double place = bit_cast<double>(static_cast<std::uint64_t>(e - 63 + 1023) << 52);
      const double low = static_cast<double>(up ? rest - 0x800 : rest) * place;
      return from_pair(high, sign != 0 ? -low : low);
    }
  }
  if (field == kMaxExponent &&
      (significand & (kIntegerBit | std::uint64_t{1} << 62)) == (kIntegerBit | std::uint64_t{1} << 62) &&
      (significand & 0x7FF) == 0)  // a short NaN
    return from_pair(bit_cast<double>(sign | std::uint64_t{0x7FF} << 52 | ((significand >> 11) & kFraction)), 0);
  if (field == kMaxExponent && significand == kIntegerBit)
    return from_pair(bit_cast<double>(sign | std::uint64_t{0x7FF} << 52), 0);
  return from_pair(
      bit_cast<double>(sign | kBoxed | (significand >> 63) << kBoxedIntegerShift | static_cast<std::uint64_t>(field)),
      bit_cast<double>(significand & ~kIntegerBit));
}

constexpr ExtendedReal::Encoding ExtendedReal::encoding() const {
  const auto h = bit_cast<std::uint64_t>(high_);
  const auto sign = static_cast<std::uint16_t>((h >> 48) & 0x8000);
  if (!is_plain()) {
    if ((h & kQuietBit) != 0)  // a short NaN
      return {static_cast<std::uint16_t>(sign | kMaxExponent), kIntegerBit | (h & kFraction) << 11};
    return {static_cast<std::uint16_t>(sign | (h & 0x7FFF)),
            ((h >> kBoxedIntegerShift) & 1) << 63 | (bit_cast<std::uint64_t>(low_) & ~kIntegerBit)};
  }
  if ((h << 1) == 0) return {sign, 0};
  const int field = static_cast<int>((h >> 52) & 0x7FF);
  if (field == 0x7FF) return {static_cast<std::uint16_t>(sign | kMaxExponent), kIntegerBit};
  if (field == 0) {
    // A subnormal double, whose low is 0.
    const int lead = __builtin_clzll(h & kFraction);
    return {static_cast<std::uint16_t>(sign | (kBias - 1074 + 63 - lead)), (h & kFraction) << lead};
  }
  const int e = field - 1023;
  const std::uint64_t kept = (h & kFraction) | (std::uint64_t{1} << 52);
  const auto l = bit_cast<std::uint64_t>(low_);
  if ((l << 1) == 0) return {static_cast<std::uint16_t>(sign | (e + kBias)), kept << 11};
  // low in units of 2^(e - 64), the last place just below a power of two:
  // a whole number below 2^12.
  const int low_field = static_cast<int>((l >> 52) & 0x7FF);
  const std::uint64_t low_significand = (l & kFraction) | (low_field != 0 ? std::uint64_t{1} << 52 : 0);
  const int low_exponent = (low_field != 0 ? low_field : 1) - 1075;
  const std::uint64_t units = low_significand >> ((e - 64) - low_exponent);
  const unsigned __int128 whole = static_cast<unsigned __int128>(kept) << 12;
  const unsigned __int128 total = ((h ^ l) >> 63) != 0 ? whole - units : whole + units;
  if ((total >> 64) != 0)
    return {static_cast<std::uint16_t>(sign | (e + kBias)), static_cast<std::uint64_t>(total >> 1)};
  return {static_cast<std::uint16_t>(sign | (e - 1 + kBias)), static_cast<std::uint64_t>(total)};
}

}  // namespace symulacje

#include "core/extended_real_paths.hpp"

namespace symulacje {

SYMULACJE_ALWAYS_INLINE ExtendedReal operator+(ExtendedReal a, ExtendedReal b) {
  return extended_paths::sum(a, b, extended_paths::exact_sum);
}
SYMULACJE_ALWAYS_INLINE ExtendedReal operator-(ExtendedReal a, ExtendedReal b) {
  return extended_paths::difference(a, b, extended_paths::exact_difference);
}
SYMULACJE_ALWAYS_INLINE ExtendedReal operator*(ExtendedReal a, ExtendedReal b) {
  return extended_paths::product(a, b, extended_paths::exact_product);
}
SYMULACJE_ALWAYS_INLINE ExtendedReal operator/(ExtendedReal a, ExtendedReal b) {
  return extended_paths::quotient(a, b, extended_paths::exact_quotient);
}

}  // namespace symulacje
