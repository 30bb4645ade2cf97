/*
 * Arithmetic on unsigned integers of any size, where operators return new values and leave their
 * operands alone. Numbers are 64-bit limbs, least significant first, and results are trimmed so
 * that zero has no limbs and the top limb is never zero. Bit length and ordering depend on that
 * form. Long division shifts the bits of the dividend into a working remainder and subtracts the
 * divisor wherever it fits.
 */
#include "core/big_uint.hpp"

#include <algorithm>
#include <bit>

namespace symulacje {

using u128 = unsigned __int128;

BigUint::BigUint(std::uint64_t v) {
  if (v != 0) limbs_.push_back(v);
}

// For n = 70 this gives the limbs {0, 64}.
BigUint BigUint::power_of_two(int n) { return BigUint(1) << n; }

void BigUint::trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

int BigUint::bit_length() const {
  if (limbs_.empty()) return 0;
  return static_cast<int>(limbs_.size() - 1) * 64 + std::bit_width(limbs_.back());
}

// A negative position gives false before it can become an index; one above the top reads as 0.
bool BigUint::bit(int n) const { return n >= 0 && (limb(n / 64) >> (n % 64)) & 1; }

BigUint BigUint::operator<<(int n) const {
  if (is_zero() || n == 0) return *this;
  const int words = n / 64, bits = n % 64;
  BigUint r;
  // One limb more than the whole-word shift needs takes the bits pushed out of the top; trim
  // removes it when none were. The shift must not be negative.
  r.limbs_.assign(limbs_.size() + words + 1, 0);
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    r.limbs_[i + words] |= limbs_[i] << bits;
    // Skipped for a shift by whole limbs, where shifting by 64 would be undefined.
    if (bits != 0) r.limbs_[i + words + 1] |= limbs_[i] >> (64 - bits);
  }
  r.trim();
  return r;
}

BigUint BigUint::operator>>(int n) const {
  const int words = n / 64, bits = n % 64;
  // Everything is shifted out, and the size computed below would be zero or wrap around.
  if (words >= static_cast<int>(limbs_.size())) return BigUint();
  BigUint r;
  r.limbs_.assign(limbs_.size() - words, 0);
  for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
    r.limbs_[i] = limbs_[i + words] >> bits;
    if (bits != 0) r.limbs_[i] |= limb(static_cast<int>(i + words + 1)) << (64 - bits);
  }
  r.trim();
  return r;
}

BigUint BigUint::operator+(const BigUint& o) const {
  BigUint r;
  const std::size_t n = std::max(limbs_.size(), o.limbs_.size());
  // The extra limb holds the last carry, which is 0 or 1, and is trimmed away when it is 0.
  r.limbs_.resize(n + 1);
  unsigned carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const u128 s = static_cast<u128>(limb(static_cast<int>(i))) + o.limb(static_cast<int>(i)) + carry;
    r.limbs_[i] = static_cast<std::uint64_t>(s);
    carry = static_cast<unsigned>(s >> 64);
  }
  r.limbs_[n] = carry;
  r.trim();
  return r;
}

BigUint BigUint::operator-(const BigUint& o) const {
  BigUint r;
  r.limbs_.resize(limbs_.size());
  std::uint64_t borrow = 0;
  // Runs over the limbs of the left side alone, so a larger right side would give a wrapped
  // result, not an error.
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint64_t b = o.limb(static_cast<int>(i));
    const std::uint64_t d = limbs_[i] - b - borrow;
    // The second case matters when the limbs are equal and a borrow comes in: the difference
    // wraps, so the borrow must go on.
    borrow = (limbs_[i] < b || (limbs_[i] == b && borrow)) ? 1 : 0;
    r.limbs_[i] = d;
  }
  r.trim();
  return r;
}

BigUint BigUint::operator*(const BigUint& o) const {
  if (is_zero() || o.is_zero()) return BigUint();
  BigUint r;
  r.limbs_.assign(limbs_.size() + o.limbs_.size(), 0);
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < o.limbs_.size(); ++j) {
      // Product, earlier limb and carry add up to 2^128 - 1 at most, so nothing is lost.
      const u128 p = static_cast<u128>(limbs_[i]) * o.limbs_[j] + r.limbs_[i + j] + carry;
      r.limbs_[i + j] = static_cast<std::uint64_t>(p);
      carry = static_cast<std::uint64_t>(p >> 64);
    }
    r.limbs_[i + o.limbs_.size()] = carry;
  }
  r.trim();
  return r;
}

BigUint BigUint::divide(std::uint32_t d, std::uint32_t* remainder) const {
  BigUint q;
  q.limbs_.resize(limbs_.size());
  u128 rem = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    // Schoolbook division from the top limb down. The remainder stays below d, so each partial
    // quotient fits in one limb and the final remainder in 32 bits; d must not be zero.
    const u128 cur = (rem << 64) | limbs_[i];
    q.limbs_[i] = static_cast<std::uint64_t>(cur / d);
    rem = cur % d;
  }
  q.trim();
  if (remainder != nullptr) *remainder = static_cast<std::uint32_t>(rem);
  return q;
}

std::strong_ordering BigUint::operator<=>(const BigUint& o) const {
  // A longer number is larger, which holds because there are no leading zero limbs.
  if (limbs_.size() != o.limbs_.size()) return limbs_.size() <=> o.limbs_.size();
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    if (limbs_[i] != o.limbs_[i]) return limbs_[i] <=> o.limbs_[i];
  }
  return std::strong_ordering::equal;
}

void BigUint::divide(const BigUint& a, const BigUint& b, BigUint& quotient, BigUint& remainder) {
  // Long division a bit at a time, in place: only the rare exact path and
  // the table generator divide.
  const int quotient_bits = a.bit_length() - b.bit_length() + 1;
  // Cleared before a and b are read for the last time, so the quotient must not be the same object
  // as either. The remainder is written at the end.
  quotient = BigUint();
  if (quotient_bits <= 0) {
    remainder = a;
    return;
  }
  const std::size_t n = b.limbs_.size() + 1;
  // Begins with one bit fewer than b has, hence below b. For 100 / 7 there are 5 quotient bits and
  // r starts at 100 >> 5 = 3; the steps then leave 6, 5, 4, 1 and 2, which gives quotient 14,
  // remainder 2.
  std::vector<std::uint64_t> r = (a >> quotient_bits).limbs_;
  r.resize(n, 0);
  std::vector<std::uint64_t> q((quotient_bits + 63) / 64, 0);
  for (int i = quotient_bits - 1; i >= 0; --i) {
    // r = 2r + the next bit of a; r stays below 2b, so n limbs hold it.
    std::uint64_t carry = a.bit(i) ? 1 : 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t top = r[k] >> 63;
      r[k] = (r[k] << 1) | carry;
      carry = top;
    }
    // Equality counts as fitting, or a remainder equal to b would be left over.
    bool at_least_b = true;
    for (std::size_t k = n; k-- > 0;) {
      const std::uint64_t bk = k < b.limbs_.size() ? b.limbs_[k] : 0;
      if (r[k] != bk) {
        at_least_b = r[k] > bk;
        break;
      }
    }
    if (!at_least_b) continue;
    std::uint64_t borrow = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint64_t bk = k < b.limbs_.size() ? b.limbs_[k] : 0;
      const std::uint64_t d = r[k] - bk - borrow;
      borrow = (r[k] < bk || (r[k] == bk && borrow)) ? 1 : 0;
      r[k] = d;
    }
    // Bits start at 0 and are set where b was subtracted, so a skipped step needs no write.
    q[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  quotient.limbs_ = std::move(q);
  quotient.trim();
  remainder.limbs_ = std::move(r);
  // r was held at n limbs, so its zeros on top must go before it serves as a number.
  remainder.trim();
}

}  // namespace symulacje
