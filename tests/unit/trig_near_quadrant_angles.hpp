// Every float angle kat whose theta (as orbita computes it) lies within
// 2^-20 of a nonzero multiple of pi/2, by bit pattern; written by
// scripts/trig-sweep.sh --write-fixture from a sweep over all of them.
#pragma once

#include <cstdint>

namespace symulacje::testing {

// clang-format off
inline constexpr std::uint32_t kNearQuadrantAngles[] = {
  0x42b41759, 0x42b4175a, 0x42b4175b, 0x42b4175c, 0x42b4175d, 0x42b4175e, 0x42b4175f, 0x42b41760,
  0x42b41761, 0x42b41762, 0x42b41763, 0x42b41764, 0x42b41765, 0x42b41766,
};
// clang-format on

}  // namespace symulacje::testing
