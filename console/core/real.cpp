#include "core/real.hpp"

#include <cmath>

namespace symulacje {

std::uint16_t truncated_low16_wide(long double v) {
  if (!std::isfinite(v)) return 0;
  // fmod keeps the exact low part of any magnitude; 2^16 divides evenly.
  long double low = std::fmod(std::trunc(v), 65536.0L);
  if (low < 0) low += 65536.0L;
  return static_cast<std::uint16_t>(static_cast<unsigned>(low));
}

}  // namespace symulacje
