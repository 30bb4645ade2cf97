// The pseudo-random source: a 32-bit linear congruential generator.
#pragma once

#include <cstdint>

namespace symulacje {

class RandomSource {
 public:
  // 0..32767.
  int next() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  void seed(std::uint16_t seed) { state_ = seed; }
  // 0..n-1 for n > 0, scaled from next(); the product is formed in 32 bits
  // as a 16-bit machine's long would.
  int below(int n) {
    return static_cast<int>((static_cast<std::int32_t>(next()) * static_cast<std::int16_t>(n)) / 32768);
  }

 private:
  std::uint32_t state_ = 1;
};

}  // namespace symulacje
