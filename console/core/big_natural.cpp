/*
 * Arithmetic on natural numbers held as 64-bit limbs, least significant first, mostly done in
 * place. Carries pass through 128-bit intermediates, and borrows are worked out by comparison. The
 * operations share one rule: the top limb is never zero and zero has no limbs at all, so size
 * alone answers many questions. Whatever can leave zeros on top ends with a trim. The two long
 * divisions both produce quotient bits from the top down and leave the remainder in the dividend.
 */
#include "core/big_natural.hpp"

#include <bit>

namespace symulacje {

using u128 = unsigned __int128;

BigNatural::BigNatural(std::uint64_t v) {
  if (v != 0) limbs_.push_back(v);
}

// The zero test, the bit length and the comparison all read the limb count or the top limb, so
// they are wrong if a zero limb stays on top.
void BigNatural::trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

void BigNatural::multiply_add(std::uint64_t factor, std::uint64_t addend) {
  std::uint64_t carry = addend;
  for (auto& l : limbs_) {
    // Cannot overflow: (2^64 - 1)^2 + (2^64 - 1) is below 2^128. With no limbs the loop is skipped
    // and the addend becomes the whole number.
    const u128 t = u128{l} * factor + carry;
    l = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  if (carry != 0) limbs_.push_back(carry);
  // Needed for a factor of 0, which clears the limbs without removing them.
  trim();
}

void BigNatural::multiply_by_power_of_five(std::uint64_t exponent) {
  constexpr std::uint64_t kFiveTo27 = 7450580596923828125ULL;  // the largest power of five below 2^63
  // Takes 27 powers at a time, as many as the constant holds: an exponent of 60 makes two such
  // steps and leaves 5^6 = 15625 for the last multiplication.
  for (; exponent >= 27; exponent -= 27) multiply_add(kFiveTo27, 0);
  std::uint64_t rest = 1;
  for (; exponent > 0; --exponent) rest *= 5;
  multiply_add(rest, 0);
}

void BigNatural::shift_left(std::size_t bits) {
  // Zero must leave here, or the limbs inserted below would be leading zeros.
  if (limbs_.empty()) return;
  const std::size_t whole = bits / 64, part = bits % 64;
  // A shift by 70 is one whole limb and 6 bits. With no odd bits the loop is skipped, since
  // shifting a limb by 64 is undefined.
  if (part != 0) {
    std::uint64_t carry = 0;
    for (auto& l : limbs_) {
      const std::uint64_t next = l >> (64 - part);
      l = (l << part) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert(limbs_.begin(), whole, 0);
}

void BigNatural::shift_right_one() {
  // Going upwards, the limb above is still unshifted when its lowest bit is taken. Above the top,
  // limb() gives 0.
  for (std::size_t i = 0; i < limbs_.size(); ++i) limbs_[i] = (limbs_[i] >> 1) | (limb(i + 1) << 63);
  trim();
}

void BigNatural::shift_right(std::size_t bits) {
  const std::size_t whole = bits / 64, part = bits % 64;
  if (whole >= limbs_.size()) {
    limbs_.clear();
    return;
  }
  // Whole limbs go first, so the loop below moves bits between neighbours alone.
  limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
  if (part != 0) {
    for (std::size_t i = 0; i < limbs_.size(); ++i) limbs_[i] = (limbs_[i] >> part) | (limb(i + 1) << (64 - part));
  }
  trim();
}

void BigNatural::add(const BigNatural& other) {
  if (other.limbs_.size() > limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const u128 t = u128{limbs_[i]} + other.limb(i) + carry;
    limbs_[i] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  // No trim is needed: a sum of trimmed numbers is never shorter than the longer one, and a top
  // limb that wraps to 0 leaves a carry above it.
  if (carry != 0) limbs_.push_back(carry);
}

void BigNatural::divide_by(std::uint32_t divisor) {
  u128 remainder = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    // The remainder is below the divisor, so each partial quotient fits in 64 bits. The divisor
    // must not be zero.
    const u128 current = (remainder << 64) | limbs_[i];
    limbs_[i] = static_cast<std::uint64_t>(current / divisor);
    remainder = current % divisor;
  }
  trim();
}

void BigNatural::subtract(const BigNatural& smaller) {
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint64_t s = smaller.limb(i);
    const std::uint64_t d = limbs_[i] - s - borrow;
    // Equal limbs still borrow when a borrow comes in: 5 - 5 - 1 wraps to 2^64 - 1 and takes one
    // from the next limb.
    borrow = (limbs_[i] < s || (limbs_[i] == s && borrow != 0)) ? 1 : 0;
    limbs_[i] = d;
  }
  trim();
}

std::size_t BigNatural::bit_length() const {
  if (limbs_.empty()) return 0;
  // Limbs {0, 1} give 128 - 63 = 65 bits.
  return limbs_.size() * 64 - static_cast<std::size_t>(std::countl_zero(limbs_.back()));
}

u128 BigNatural::bits_at(std::size_t position) const {
  const std::size_t whole = position / 64, part = position % 64;
  const u128 low = limb(whole), middle = limb(whole + 1), high = limb(whole + 2);
  // An unaligned window spans three limbs: from position 70 it takes the low one shifted right by
  // 6, the middle left by 58 and the high left by 122. An aligned one returns early, since a shift
  // by 128 would be undefined.
  if (part == 0) return (middle << 64) | low;
  return (low >> part) | (middle << (64 - part)) | (high << (128 - part));
}

bool BigNatural::any_bit_below(std::size_t position) const {
  const std::size_t whole = position / 64, part = position % 64;
  for (std::size_t i = 0; i < whole && i < limbs_.size(); ++i)
    if (limbs_[i] != 0) return true;
  // For position 70 the loop checks limb 0 and the mask 63 checks the low 6 bits of limb 1.
  return part != 0 && (limb(whole) & ((std::uint64_t{1} << part) - 1)) != 0;
}

int compare(const BigNatural& a, const BigNatural& b) {
  // With no leading zeros, more limbs means a larger number.
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (std::size_t i = a.limbs_.size(); i-- > 0;)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  return 0;
}

u128 divide_small_quotient(BigNatural& dividend, BigNatural divisor) {
  // Restoring division, one quotient bit a step.
  constexpr int kQuotientBits = 67;
  // The divisor is halved before each comparison, so the steps try 2^66 down to 2^0 times the
  // original. The bits shifted out are the zeros put in here, so nothing is lost. A quotient of
  // 2^67 or more would not fit and would leave a remainder too large.
  divisor.shift_left(kQuotientBits);
  u128 quotient = 0;
  for (int i = 0; i < kQuotientBits; ++i) {
    divisor.shift_right_one();
    quotient <<= 1;
    if (compare(dividend, divisor) >= 0) {
      dividend.subtract(divisor);
      quotient |= 1;
    }
  }
  return quotient;
}

BigNatural product(const BigNatural& a, const BigNatural& b) {
  BigNatural p;
  if (a.is_zero() || b.is_zero()) return p;
  p.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
  for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
      // The largest possible value is exactly 2^128 - 1, so product, earlier limb and carry fit
      // together.
      const u128 t = u128{a.limbs_[i]} * b.limbs_[j] + p.limbs_[i + j] + carry;
      p.limbs_[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    // Plain assignment is enough, because no earlier row has reached this limb.
    p.limbs_[i + b.limbs_.size()] = carry;
  }
  p.trim();
  return p;
}

BigNatural divide(BigNatural& dividend, const BigNatural& divisor) {
  // Restoring division a bit at a time, in place, with the remainder kept
  // within one limb more than the divisor.
  BigNatural quotient;
  const std::size_t dividend_bits = dividend.bit_length(), divisor_bits = divisor.bit_length();
  // The quotient is 0 and the dividend, left as it is, is already the remainder.
  if (dividend_bits < divisor_bits) return quotient;
  const std::size_t quotient_bits = dividend_bits - divisor_bits + 1;
  const std::size_t n = divisor.limbs_.size() + 1;
  BigNatural remainder = dividend;
  // Starts from the top bits of the dividend, one fewer than the divisor has, so the remainder
  // begins below the divisor. For 13 / 3 there are 3 quotient bits and it starts at 13 >> 3 = 1;
  // bits 1, 0, 1 follow and give quotient 4, remainder 1.
  remainder.shift_right(quotient_bits);
  std::vector<std::uint64_t>& r = remainder.limbs_;
  // Kept at a fixed n limbs through the loop, untrimmed: doubling a remainder below the divisor
  // needs at most one bit more.
  r.resize(n, 0);
  quotient.limbs_.assign((quotient_bits + 63) / 64, 0);
  for (std::size_t i = quotient_bits; i-- > 0;) {
    std::uint64_t carry = dividend.bit(i) ? 1 : 0;
    for (auto& l : r) {
      const std::uint64_t top = l >> 63;
      l = (l << 1) | carry;
      carry = top;
    }
    // Stays true when all limbs are equal, as the divisor then still goes in once.
    bool at_least_divisor = true;
    for (std::size_t k = n; k-- > 0;) {
      if (r[k] != divisor.limb(k)) {
        at_least_divisor = r[k] > divisor.limb(k);
        break;
      }
    }
    if (!at_least_divisor) continue;
    std::uint64_t borrow = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t s = divisor.limb(k);
      const std::uint64_t d = r[k] - s - borrow;
      borrow = (r[k] < s || (r[k] == s && borrow != 0)) ? 1 : 0;
      r[k] = d;
    }
    quotient.limbs_[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  remainder.trim();
  quotient.trim();
  // Last of all, since the loop reads the dividend's bits to the end.
  dividend = std::move(remainder);
  return quotient;
}

}  // namespace symulacje
