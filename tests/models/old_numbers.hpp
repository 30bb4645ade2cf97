// How the old programs store numbers, for the models: 16-bit integers that
// wrap, reals truncated into them, and the console's numeric reads.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

// The models compute in the x87 format itself, whatever the programs under
// test are built with.
static_assert(LDBL_MANT_DIG == 64, "the models need the 64-bit-significand long double of x86");

namespace symulacje::models {

inline std::int16_t wrap16(long long v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

// Truncated toward zero, low 16 bits kept.
inline std::int16_t trunc16(long double v) {
  long double low = std::fmod(std::trunc(v), 65536.0L);
  if (low < 0) low += 65536.0L;
  return wrap16(static_cast<long long>(low));
}

// A typed integer keeps its low 16 bits.
inline std::int16_t read_int16(const std::string& typed) { return wrap16(std::strtoll(typed.c_str(), nullptr, 10)); }
inline float read_float(const std::string& typed) { return std::strtof(typed.c_str(), nullptr); }
inline double read_double(const std::string& typed) { return std::strtod(typed.c_str(), nullptr); }

}  // namespace symulacje::models
