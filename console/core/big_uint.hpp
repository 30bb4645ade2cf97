// Unsigned integers of any size, for the few places that need more digits
// than a machine word holds: the slow, exact path of sine and cosine and the
// program that writes out the digits of 2/pi.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

namespace symulacje {

class BigUint {
 public:
  BigUint() = default;
  explicit BigUint(std::uint64_t v);
  static BigUint power_of_two(int n);

  bool is_zero() const { return limbs_.empty(); }
  // Number of significant bits; 0 for zero.
  int bit_length() const;
  bool bit(int n) const;
  // Bits n*64 .. n*64+63; 0 past the top.
  std::uint64_t limb(int n) const { return n < static_cast<int>(limbs_.size()) ? limbs_[n] : 0; }

  BigUint operator<<(int n) const;
  BigUint operator>>(int n) const;
  BigUint operator+(const BigUint& o) const;
  // Requires *this >= o.
  BigUint operator-(const BigUint& o) const;
  BigUint operator*(const BigUint& o) const;
  // Quotient by a small divisor, truncated; the remainder goes to *remainder.
  BigUint divide(std::uint32_t d, std::uint32_t* remainder = nullptr) const;
  std::strong_ordering operator<=>(const BigUint& o) const;
  bool operator==(const BigUint& o) const { return limbs_ == o.limbs_; }

  // The truncated quotient and the remainder of a / b, b not zero.
  static void divide(const BigUint& a, const BigUint& b, BigUint& quotient, BigUint& remainder);

 private:
  void trim();
  std::vector<std::uint64_t> limbs_;  // least significant first, no leading zero limbs
};

}  // namespace symulacje
