#include "core/extended_real.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "core/bit_cast.hpp"

namespace symulacje {
namespace {

using u128 = unsigned __int128;

// The encoding, as the exact code works on it.
class Value {
 public:
  Value() = default;
  explicit Value(ExtendedReal a) : Value(from_encoding(a.encoding())) {}
  static constexpr Value from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    Value v;
    v.sign_exponent_ = sign_exponent;
    v.significand_ = significand;
    return v;
  }
  static constexpr Value from_encoding(ExtendedReal::Encoding e) { return from_bits(e.sign_exponent, e.significand); }
  ExtendedReal real() const { return ExtendedReal::from_bits(sign_exponent_, significand_); }
  constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr bool signbit() const { return (sign_exponent_ & 0x8000) != 0; }
  constexpr bool isnan() const { return (sign_exponent_ & 0x7FFF) == 0x7FFF && (significand_ << 1) != 0; }
  constexpr bool isinf() const { return (sign_exponent_ & 0x7FFF) == 0x7FFF && (significand_ << 1) == 0; }
  constexpr bool isfinite() const { return (sign_exponent_ & 0x7FFF) != 0x7FFF; }
  friend constexpr Value operator-(Value a) {
    a.sign_exponent_ ^= 0x8000;
    return a;
  }

 private:
  std::uint16_t sign_exponent_ = 0;
  std::uint64_t significand_ = 0;
};

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr int kBias = 16383;
constexpr std::int64_t kInfiniteExponent = 0x7FFF;

// What the hardware gives for an invalid operation (0/0, inf - inf, the
// square root of a negative number): the negative quiet NaN without payload.
constexpr Value kDefaultNaN = Value::from_bits(0xFFFF, 0xC000000000000000);

std::uint16_t sign_of(bool negative) { return negative ? 0x8000 : 0; }
Value zero(bool negative) { return Value::from_bits(sign_of(negative), 0); }
Value infinity(bool negative) {
  return Value::from_bits(static_cast<std::uint16_t>(sign_of(negative) | kInfiniteExponent), kIntegerBit);
}
int biased_exponent(Value a) { return a.sign_exponent() & 0x7FFF; }
bool is_zero(Value a) { return biased_exponent(a) == 0 && a.significand() == 0; }
Value quieted(Value a) { return Value::from_bits(a.sign_exponent(), a.significand() | kQuietBit); }

// The NaN an operation on a NaN gives: the operand with the larger
// significand (so a quiet NaN before a signalling one), of equal ones the
// positive, made quiet.
Value propagated_nan(Value a, Value b) {
  if (!b.isnan()) return quieted(a);
  if (!a.isnan()) return quieted(b);
  if (a.significand() != b.significand()) return quieted(a.significand() > b.significand() ? a : b);
  return quieted(a.signbit() ? b : a);
}

int leading_zeros(u128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// A finite nonzero value as sign, biased exponent and a significand with
// its integer bit set; a subnormal's exponent then drops to 0 or below.
struct Normalized {
  bool negative;
  std::int64_t exponent;
  std::uint64_t significand;
};

Normalized normalized(Value a) {
  std::int64_t exponent = biased_exponent(a);
  std::uint64_t significand = a.significand();
  if (exponent == 0) {
    const int lead = std::countl_zero(significand);
    significand <<= lead;
    exponent = 1 - lead;
  }
  return {a.signbit(), exponent, significand};
}

// Rounds significand × 2^(exponent - bias - 127), with bit 127 of the
// significand set, to the format: to nearest even, the lowest bits taken as
// sticky, an infinity beyond the largest exponent, gradual underflow below
// the smallest.
inline Value packed(bool negative, std::int64_t exponent, u128 significand) {
  if (exponent <= 0) {
    const std::int64_t shift = 1 - exponent;
    significand =
        shift >= 128 ? u128{significand != 0} : (significand >> shift) | u128{(significand << (128 - shift)) != 0};
    exponent = 0;
  }
  if (exponent >= kInfiniteExponent) return infinity(negative);
  auto kept = static_cast<std::uint64_t>(significand >> 64);
  const auto rest = static_cast<std::uint64_t>(significand);
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  if (rest > half || (rest == half && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = kIntegerBit;
      if (++exponent >= kInfiniteExponent) return infinity(negative);
    }
  }
  // A subnormal that rounds up to the integer bit is the smallest normal.
  if (exponent == 0 && (kept & kIntegerBit) != 0) exponent = 1;
  return Value::from_bits(static_cast<std::uint16_t>(sign_of(negative) | exponent), kept);
}

// Sum of two finite or infinite values, neither a NaN. The common cases
// take the fast path (extended_real_paths.hpp) before this.
Value sum(Value a, Value b) {
  if (a.isinf() || b.isinf()) {
    if (a.isinf() && b.isinf() && a.signbit() != b.signbit()) return kDefaultNaN;
    return a.isinf() ? a : b;
  }
  if (is_zero(a)) return is_zero(b) ? zero(a.signbit() && b.signbit()) : b;
  if (is_zero(b)) return a;
  // Unnormalized: a subnormal, read with exponent 1, lines up with the
  // smallest normals as it is.
  std::int64_t ea = std::max(biased_exponent(a), 1), eb = std::max(biased_exponent(b), 1);
  std::uint64_t ma = a.significand(), mb = b.significand();
  bool negative = a.signbit();
  const bool same_sign = a.signbit() == b.signbit();
  if (ea < eb || (ea == eb && ma < mb)) {
    std::swap(ea, eb);
    std::swap(ma, mb);
    negative = b.signbit();
  }
  // Bit 126 for the integer bit leaves room for a carry; the 63 bits below
  // the significand and a sticky bit round exactly.
  const u128 larger = u128{ma} << 63;
  u128 smaller = u128{mb} << 63;
  const std::int64_t gap = ea - eb;
  if (gap > 0) smaller = gap >= 128 ? u128{smaller != 0} : (smaller >> gap) | u128{(smaller << (128 - gap)) != 0};
  u128 total = same_sign ? larger + smaller : larger - smaller;
  if (total == 0) return zero(false);
  const int lead = leading_zeros(total);
  return packed(negative, ea + 1 - lead, total << lead);
}

template <class Bits, int kPrecision, int kNarrowBias>
Bits narrowed(Value a) {
  constexpr int kWidth = sizeof(Bits) * 8;
  constexpr Bits kSign = Bits{1} << (kWidth - 1);
  constexpr Bits kFraction = (Bits{1} << (kPrecision - 1)) - 1;
  constexpr Bits kExponentOnes = ~kSign & ~kFraction;
  const Bits sign = a.signbit() ? kSign : 0;
  if (a.isnan())
    return sign | kExponentOnes | (Bits{1} << (kPrecision - 2)) |
           (static_cast<Bits>(a.significand() >> (64 - kPrecision)) & kFraction);
  if (a.isinf()) return sign | kExponentOnes;
  if (is_zero(a)) return sign;
  const Normalized n = normalized(a);
  const std::int64_t exponent = n.exponent - kBias;  // the value is 1.f × 2^exponent
  if (exponent > kNarrowBias) return sign | kExponentOnes;
  constexpr std::int64_t kMinExponent = 1 - kNarrowBias;
  std::int64_t shift = 64 - kPrecision;
  if (exponent < kMinExponent) shift += kMinExponent - exponent;
  if (shift > 64) return sign;
  std::uint64_t kept, rest, half;
  if (shift == 64) {
    kept = 0, rest = n.significand, half = std::uint64_t{1} << 63;
  } else {
    kept = n.significand >> shift;
    rest = n.significand & ((std::uint64_t{1} << shift) - 1);
    half = std::uint64_t{1} << (shift - 1);
  }
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  // Adding the significand with its leading bit to the exponent field
  // carries a rounding overflow into the exponent, up to the infinity.
  const Bits field = exponent >= kMinExponent ? static_cast<Bits>(exponent + kNarrowBias - 1) << (kPrecision - 1) : 0;
  return sign | static_cast<Bits>(field + kept);
}

Value product(Value a, Value b) {
  const bool negative = a.signbit() != b.signbit();
  if (a.isnan() || b.isnan()) return propagated_nan(a, b);
  if (a.isinf() || b.isinf()) return is_zero(a) || is_zero(b) ? kDefaultNaN : infinity(negative);
  if (is_zero(a) || is_zero(b)) return zero(negative);
  const Normalized na = normalized(a), nb = normalized(b);
  u128 product = u128{na.significand} * nb.significand;
  std::int64_t exponent = na.exponent + nb.exponent - kBias + 1;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return packed(negative, exponent, product);
}

Value quotient(Value a, Value b) {
  if (a.isnan() || b.isnan()) return propagated_nan(a, b);
  const bool negative = a.signbit() != b.signbit();
  if (a.isinf()) return b.isinf() ? kDefaultNaN : infinity(negative);
  if (b.isinf()) return zero(negative);
  if (is_zero(b)) return is_zero(a) ? kDefaultNaN : infinity(negative);
  if (is_zero(a)) return zero(negative);
  const Normalized na = normalized(a), nb = normalized(b);
  std::uint64_t remainder;
  if (na.significand >= nb.significand) {
    // A quotient of 65 bits: its leading 1, 64 more, then the remainder as sticky.
    const std::uint64_t quotient =
        extended_paths::detail::divide_wide(na.significand - nb.significand, 0, nb.significand, remainder);
    const u128 significand = (u128{1} << 127) | (u128{quotient} << 63) | u128{remainder != 0};
    return packed(negative, na.exponent - nb.exponent + kBias, significand);
  }
  // A quotient of 64 bits: the next bit from the remainder, then sticky.
  const std::uint64_t quotient = extended_paths::detail::divide_wide(na.significand, 0, nb.significand, remainder);
  const u128 twice = u128{remainder} << 1;
  const bool next = twice >= nb.significand;
  const u128 rest = next ? twice - nb.significand : twice;
  const u128 significand = (u128{quotient} << 64) | (next ? u128{kIntegerBit} : 0) | u128{rest != 0};
  return packed(negative, na.exponent - nb.exponent + kBias - 1, significand);
}

Value square_root(Value a) {
  if (a.isnan()) return quieted(a);
  if (is_zero(a)) return a;
  if (a.signbit()) return kDefaultNaN;
  if (a.isinf()) return a;
  const Normalized n = normalized(a);
  const std::int64_t e = n.exponent - kBias;  // the value is significand × 2^(e - 63)
  // An even power of two outside the root: significand × 2^64 or × 2^63.
  u128 rest = (e & 1) != 0 ? u128{n.significand} << 64 : u128{n.significand} << 63;
  u128 root = 0;
  for (u128 bit = u128{1} << 126; bit != 0; bit >>= 2) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  // No square root of an integer lies halfway between two integers, so the
  // remainder alone decides: above root + 1/2 exactly when it exceeds root.
  auto kept = static_cast<std::uint64_t>(root);
  std::int64_t exponent = (e >> 1) + kBias;
  if (rest > root && ++kept == 0) {
    kept = kIntegerBit;
    ++exponent;
  }
  return Value::from_bits(static_cast<std::uint16_t>(exponent), kept);
}

}  // namespace

float ExtendedReal::narrowed_to_float() const {
  return bit_cast<float>(narrowed<std::uint32_t, 24, 127>(Value(*this)));
}
double ExtendedReal::narrowed_to_double() const {
  return bit_cast<double>(narrowed<std::uint64_t, 53, 1023>(Value(*this)));
}

ExtendedReal ExtendedReal::rounded(bool negative, unsigned __int128 significand, std::int64_t exponent) {
  if (significand == 0) return zero(negative).real();
  const int lead = leading_zeros(significand);
  // Far beyond the range either way the result is the same; the clamp keeps
  // the sums below from overflowing.
  exponent = std::clamp<std::int64_t>(exponent, -(std::int64_t{1} << 20), std::int64_t{1} << 20);
  return packed(negative, exponent - lead + kBias + 127, significand << lead).real();
}

std::int64_t ExtendedReal::truncated(int bits) const {
  const std::uint64_t limit = std::uint64_t{1} << (bits - 1);  // magnitude of the lowest value
  const auto lowest = static_cast<std::int64_t>(0 - limit);
  const Value v(*this);
  if (!v.isfinite()) return lowest;
  const int exponent = v.sign_exponent() & 0x7FFF;
  const int e = exponent - kBias;  // the value is 1.f × 2^e
  if (exponent == 0 || e < 0) return 0;
  if (e >= bits) return lowest;
  const std::uint64_t magnitude = v.significand() >> (63 - e);
  if (magnitude > limit || (magnitude == limit && !v.signbit())) return lowest;
  return v.signbit() ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::uint16_t ExtendedReal::truncated_low16_wide() const {
  const Value v(*this);
  const int exponent = v.sign_exponent() & 0x7FFF;
  if (!v.isfinite() || exponent < kBias) return 0;
  const int e = exponent - kBias;
  std::uint64_t whole;
  if (e <= 63)
    whole = v.significand() >> (63 - e);
  else
    whole = e - 63 >= 16 ? 0 : v.significand() << (e - 63);
  const auto low = static_cast<std::uint16_t>(whole);
  return v.signbit() ? static_cast<std::uint16_t>(0u - low) : low;
}

namespace extended_paths {

ExtendedReal exact_sum(ExtendedReal x, ExtendedReal y) {
  const Value a(x), b(y);
  if (a.isnan() || b.isnan()) return propagated_nan(a, b).real();
  return sum(a, b).real();
}

ExtendedReal exact_difference(ExtendedReal x, ExtendedReal y) {
  const Value a(x), b(y);
  // A NaN operand comes out with its own sign, not negated.
  if (a.isnan() || b.isnan()) return propagated_nan(a, b).real();
  return sum(a, -b).real();
}

ExtendedReal exact_product(ExtendedReal x, ExtendedReal y) { return product(Value(x), Value(y)).real(); }

ExtendedReal exact_quotient(ExtendedReal x, ExtendedReal y) { return quotient(Value(x), Value(y)).real(); }

}  // namespace extended_paths

ExtendedReal sqrt(ExtendedReal a) { return square_root(Value(a)).real(); }

}  // namespace symulacje
