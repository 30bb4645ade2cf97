// The real the programs compute in: x86-64's long double where it is the
// x87 extended format, our own ExtendedReal everywhere else, or wherever the
// build asks for it (SYMULACJE_SOFT_REAL, set by the top-level CMakeLists
// for every target alike).
#pragma once

#include <cfloat>
#include <cstdint>

#include "core/extended_real.hpp"

namespace symulacje {

#if SYMULACJE_SOFT_REAL
using Real = ExtendedReal;
#else
static_assert(LDBL_MANT_DIG == 64, "long double here is not the x87 extended format: build with SYMULACJE_SOFT_REAL");
using Real = long double;
#endif

inline bool finite(long double v) { return __builtin_isfinite(v); }
inline bool finite(ExtendedReal v) { return v.isfinite(); }

// The low 16 bits of a value truncated toward zero, for any finite value
// however large; 0 for NaN and infinities.
std::uint16_t truncated_low16_wide(long double v);
inline std::uint16_t truncated_low16(long double v) {
  // The common case, a value that fits 64 bits, converts exactly.
  if (v > -9.2e18L && v < 9.2e18L) return static_cast<std::uint16_t>(static_cast<long long>(v));
  return truncated_low16_wide(v);
}
inline std::uint16_t truncated_low16(ExtendedReal v) { return v.truncated_low16(); }

}  // namespace symulacje
