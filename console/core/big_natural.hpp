// A natural number of any size, with the few operations that reading a
// decimal number exactly and the exact path of sine and cosine need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace symulacje {

class BigNatural {
 public:
  BigNatural() = default;
  explicit BigNatural(std::uint64_t v);

  // this = this × factor + addend
  void multiply_add(std::uint64_t factor, std::uint64_t addend);
  void multiply_by_power_of_five(std::uint64_t exponent);
  void shift_left(std::size_t bits);
  void shift_right_one();
  void shift_right(std::size_t bits);
  void add(const BigNatural& other);
  // this -= smaller, which must not exceed this.
  void subtract(const BigNatural& smaller);
  // this = floor(this / divisor).
  void divide_by(std::uint32_t divisor);

  std::size_t bit_length() const;
  // Bits [position, position + 128) as one number.
  unsigned __int128 bits_at(std::size_t position) const;
  bool any_bit_below(std::size_t position) const;
  bool bit(std::size_t position) const { return (limb(position / 64) >> (position % 64)) & 1; }
  bool is_zero() const { return limbs_.empty(); }

  friend int compare(const BigNatural& a, const BigNatural& b);
  friend BigNatural product(const BigNatural& a, const BigNatural& b);
  friend BigNatural divide(BigNatural& dividend, const BigNatural& divisor);

 private:
  void trim();
  std::uint64_t limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }

  std::vector<std::uint64_t> limbs_;  // least significant first, no leading zero limbs
};

// floor(dividend / divisor) for a quotient below 2^67; the dividend becomes
// the remainder.
unsigned __int128 divide_small_quotient(BigNatural& dividend, BigNatural divisor);
// floor(dividend / divisor) of any size; the dividend becomes the remainder.
BigNatural divide(BigNatural& dividend, const BigNatural& divisor);
BigNatural product(const BigNatural& a, const BigNatural& b);

}  // namespace symulacje
