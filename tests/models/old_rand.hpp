// The old run time's pseudo-random source, written out for the models: a
// 32-bit linear congruential state, 15 bits of it per value.
#pragma once

#include <cstdint>

namespace symulacje::models {

class OldRand {
 public:
  int rand() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }
  void srand(std::uint16_t seed) { state_ = seed; }
  // 0 to n - 1, from the high bits of the product.
  int random(int n) { return rand() * n / 32768; }

 private:
  std::uint32_t state_ = 1;
};

}  // namespace symulacje::models
