// Constants of the range reduction of sine and cosine, written out by
// console/tools/trig_constants.cpp.
#pragma once

#include <cstdint>

namespace symulacje {

// Enough bits of 2/pi for the largest double: an argument 2^1023 needs
// those from about 2^-1021 on, and the reduction reads 320 bits past that.
constexpr int kTwoOverPiWords = 22;
// The bits of 2/pi after the binary point, most significant word first.
extern const std::uint64_t kTwoOverPi[kTwoOverPiWords];
// pi/4 * 2^128, rounded to nearest: high word, then low word.
extern const std::uint64_t kQuarterPi[2];

}  // namespace symulacje
