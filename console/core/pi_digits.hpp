// Pi to any number of bits, from Machin's formula
// pi = 16 atan(1/5) - 4 atan(1/239), summed in fixed point.
#pragma once

#include <cstdint>

#include "core/big_natural.hpp"

namespace symulacje {

struct ScaledPi {
  BigNatural value;     // close to pi * 2^bits
  std::uint64_t error;  // |value - pi * 2^bits| <= error
};

ScaledPi pi_times_power_of_two(int bits);

}  // namespace symulacje
