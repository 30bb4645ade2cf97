// The x87 80-bit extended real in software: a 64-bit significand with an
// explicit integer bit and a 15-bit exponent, rounded to nearest even, with
// the hardware's results (under the 64-bit precision x86-64 Linux sets) for
// arithmetic, square root, comparisons and conversions, NaNs, infinities,
// signed zeros and subnormals included. Where long double is not this
// format, the programs compute in this type instead.
#pragma once

#include <bit>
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
  ExtendedReal(float v) {  // NOLINT
    const auto bits = bit_cast<std::uint32_t>(v);
    const std::uint32_t field = (bits >> 23) & 0xFF;
    // Normal numbers here, the rest (zeros, subnormals, infinities, NaNs) apart.
    if (field - 1 < 0xFE) {
      significand_ = kIntegerBit | static_cast<std::uint64_t>(bits & 0x7FFFFF) << 40;
      sign_exponent_ = ((bits >> 16) & 0x8000) | (field - 127 + kBias);
    } else if ((bits << 1) == 0) {
      sign_exponent_ = (bits >> 16) & 0x8000;  // a zero, as common as the normal numbers
    } else {
      *this = from_float_special(bits);
    }
  }
  ExtendedReal(double v) {  // NOLINT
    const auto bits = bit_cast<std::uint64_t>(v);
    const std::uint64_t field = (bits >> 52) & 0x7FF;
    if (field - 1 < 0x7FE) {
      significand_ = kIntegerBit | (bits & ((std::uint64_t{1} << 52) - 1)) << 11;
      sign_exponent_ = ((bits >> 48) & 0x8000) | (field - 1023 + kBias);
    } else if ((bits << 1) == 0) {
      sign_exponent_ = (bits >> 48) & 0x8000;
    } else {
      *this = from_double_special(bits);
    }
  }

  // The raw encoding: sign in bit 15 of sign_exponent, then the biased
  // exponent; the significand with its integer bit at bit 63.
  static constexpr ExtendedReal from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    ExtendedReal r;
    r.sign_exponent_ = sign_exponent;
    r.significand_ = significand;
    return r;
  }
  constexpr std::uint16_t sign_exponent() const { return static_cast<std::uint16_t>(sign_exponent_); }
  constexpr std::uint64_t significand() const { return significand_; }

  // The nearest value to significand × 2^exponent (negated when asked),
  // rounded once. A caller that has dropped nonzero bits below a significand
  // of at least 66 bits marks them by setting its lowest bit.
  static ExtendedReal rounded(bool negative, unsigned __int128 significand, std::int64_t exponent);

  constexpr bool signbit() const { return (sign_exponent_ & 0x8000) != 0; }
  constexpr bool isnan() const { return exponent() == kMaxExponent && (significand_ << 1) != 0; }
  constexpr bool isinf() const { return exponent() == kMaxExponent && (significand_ << 1) == 0; }
  constexpr bool isfinite() const { return exponent() != kMaxExponent; }

  // Rounded to nearest even; beyond the range an infinity, below it a
  // subnormal or zero. A NaN keeps its sign and the top of its payload.
  explicit operator float() const {
    // A result in float's normal range here, the rest apart.
    const int e = static_cast<int>(exponent()) - kBias;
    if (e >= -126 && e <= 127) {
      std::uint64_t kept = significand_ >> 40;
      const std::uint64_t rest = significand_ & ((std::uint64_t{1} << 40) - 1);
      constexpr std::uint64_t half = std::uint64_t{1} << 39;
      if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
      // The significand's leading bit lands in the exponent field; a
      // rounding carry moves it up, to the infinity at the top.
      const auto field = static_cast<std::uint32_t>(e + 126) << 23;
      return bit_cast<float>(static_cast<std::uint32_t>((sign_exponent_ & 0x8000) << 16) |
                             (field + static_cast<std::uint32_t>(kept)));
    }
    if (is_zero()) return bit_cast<float>(static_cast<std::uint32_t>((sign_exponent_ & 0x8000) << 16));
    return narrowed_to_float();
  }
  explicit operator double() const {
    // A result in double's normal range here, the rest apart; as for float.
    const int e = static_cast<int>(exponent()) - kBias;
    if (e >= -1022 && e <= 1023) {
      std::uint64_t kept = significand_ >> 11;
      const std::uint64_t rest = significand_ & 0x7FF;
      if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0)) ++kept;
      const auto field = static_cast<std::uint64_t>(e + 1022) << 52;
      return bit_cast<double>(((sign_exponent_ & 0x8000) << 48) | (field + kept));
    }
    if (is_zero()) return bit_cast<double>((sign_exponent_ & 0x8000) << 48);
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
    // Below 1 (and finite) 0; up to 2^63 the integer is the significand
    // shifted; the rest apart.
    if (exponent() < kBias) return 0;
    const unsigned e = exponent() - kBias;
    if (e <= 62) {
      const auto low = static_cast<std::uint16_t>(significand_ >> (63 - e));
      return signbit() ? static_cast<std::uint16_t>(0u - low) : low;
    }
    return truncated_low16_wide();
  }

  // Inline, below: the fast paths of core/extended_real_paths.hpp, else
  // the exact code.
  friend inline ExtendedReal operator+(ExtendedReal a, ExtendedReal b);
  friend inline ExtendedReal operator-(ExtendedReal a, ExtendedReal b);
  friend inline ExtendedReal operator*(ExtendedReal a, ExtendedReal b);
  friend inline ExtendedReal operator/(ExtendedReal a, ExtendedReal b);
  friend constexpr ExtendedReal operator-(ExtendedReal a) {
    a.sign_exponent_ ^= 0x8000u;
    return a;
  }
  friend constexpr ExtendedReal operator+(ExtendedReal a) { return a; }
  ExtendedReal& operator+=(ExtendedReal b) { return *this = *this + b; }
  ExtendedReal& operator-=(ExtendedReal b) { return *this = *this - b; }
  ExtendedReal& operator*=(ExtendedReal b) { return *this = *this * b; }
  ExtendedReal& operator/=(ExtendedReal b) { return *this = *this / b; }
  friend ExtendedReal sqrt(ExtendedReal a);

  friend constexpr bool operator==(ExtendedReal a, ExtendedReal b) { return compare(a, b) == 0; }
  friend constexpr std::partial_ordering operator<=>(ExtendedReal a, ExtendedReal b) {
    const int c = compare(a, b);
    if (c == kUnordered) return std::partial_ordering::unordered;
    return c < 0   ? std::partial_ordering::less
           : c > 0 ? std::partial_ordering::greater
                   : std::partial_ordering::equivalent;
  }

 private:
  static constexpr int kUnordered = 2;

  constexpr std::uint16_t exponent() const { return sign_exponent_ & 0x7FFF; }
  constexpr bool is_zero() const { return exponent() == 0 && significand_ == 0; }

  static constexpr ExtendedReal from_integer(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return {};
    const int lead = __builtin_clzll(magnitude);
    return from_bits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (kBias + 63 - lead)), magnitude << lead);
  }

  // -1, 0, 1, or kUnordered when either is a NaN; zeros of both signs equal.
  static constexpr int compare(ExtendedReal a, ExtendedReal b) {
    if (a.isnan() || b.isnan()) return kUnordered;
    if (a.is_zero() && b.is_zero()) return 0;
    if (a.signbit() != b.signbit()) return a.signbit() ? -1 : 1;
    // Same sign: the encodings order the magnitudes.
    const int magnitude = a.exponent() != b.exponent()       ? (a.exponent() < b.exponent() ? -1 : 1)
                          : a.significand_ != b.significand_ ? (a.significand_ < b.significand_ ? -1 : 1)
                                                             : 0;
    return a.signbit() ? -magnitude : magnitude;
  }

  std::int64_t truncated(int bits) const;
  static ExtendedReal from_float_special(std::uint32_t bits);
  static ExtendedReal from_double_special(std::uint64_t bits);
  float narrowed_to_float() const;
  double narrowed_to_double() const;
  std::uint16_t truncated_low16_wide() const;

  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  std::uint64_t significand_ = 0;
  // Only the low 16 bits are used; a whole word, so that a value written by
  // one function and read by the next goes through memory in whole words.
  std::uint64_t sign_exponent_ = 0;
};

}  // namespace symulacje

#include "core/extended_real_paths.hpp"

namespace symulacje {

SYMULACJE_ALWAYS_INLINE ExtendedReal operator+(ExtendedReal a, ExtendedReal b) {
  ExtendedReal r;
  return extended_paths::fast_sum(a, b, r) ? r : extended_paths::exact_sum(a, b);
}
SYMULACJE_ALWAYS_INLINE ExtendedReal operator-(ExtendedReal a, ExtendedReal b) {
  ExtendedReal r;
  return extended_paths::fast_sum(a, -b, r) ? r : extended_paths::exact_difference(a, b);
}
SYMULACJE_ALWAYS_INLINE ExtendedReal operator*(ExtendedReal a, ExtendedReal b) {
  ExtendedReal r;
  return extended_paths::fast_product(a, b, r) ? r : extended_paths::exact_product(a, b);
}
SYMULACJE_ALWAYS_INLINE ExtendedReal operator/(ExtendedReal a, ExtendedReal b) {
  ExtendedReal r;
  return extended_paths::fast_quotient(a, b, r) ? r : extended_paths::exact_quotient(a, b);
}

}  // namespace symulacje
