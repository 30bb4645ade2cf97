// The x87 long double as the reference for our extended real: the same 80
// bits, copied either way.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/extended_real.hpp"

namespace symulacje::testing {

constexpr bool have_hardware() {
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
  return true;
#else
  return false;
#endif
}

inline long double hardware(ExtendedReal v) {
  long double h = 0;
  const std::uint64_t significand = v.significand();
  const std::uint16_t sign_exponent = v.sign_exponent();
  std::memcpy(&h, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<char*>(&h) + sizeof significand, &sign_exponent, sizeof sign_exponent);
  return h;
}

inline ExtendedReal soft(long double h) {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, &h, sizeof significand);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&h) + sizeof significand, sizeof sign_exponent);
  return ExtendedReal::from_bits(sign_exponent, significand);
}

inline bool identical(ExtendedReal ours, long double theirs) {
  const ExtendedReal t = soft(theirs);
  return ours.sign_exponent() == t.sign_exponent() && ours.significand() == t.significand();
}

// The encoding, sign and exponent then significand: "bffe:8000000000000000".
inline std::string show(ExtendedReal v) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", v.sign_exponent(), static_cast<unsigned long long>(v.significand()));
  return text;
}

// How many random operands a differential test draws: SYMULACJE_REAL_SAMPLES,
// 100,000 unless set (a long run on demand sets more).
inline std::uint64_t samples() {
  const char* given = std::getenv("SYMULACJE_REAL_SAMPLES");
  return given ? std::strtoull(given, nullptr, 10) : 100000;
}

}  // namespace symulacje::testing
