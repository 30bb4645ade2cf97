// What the formatted print and read functions take: one argument each,
// whatever its C++ type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/real.hpp"

namespace symulacje {

// Arguments of the formatted print functions. Integers are printed as the
// old 16-bit int (the low 16 bits) by %d; reals are passed as double.

struct FormatArg {
  enum class Kind : std::uint8_t { Integer, Floating, Text };
  Kind kind;
  long long integer = 0;
  double real = 0;
  const char* text = nullptr;

  constexpr FormatArg(char v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(signed char v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(unsigned char v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(short v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(unsigned short v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(int v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(unsigned v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(long v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(unsigned long v) : kind(Kind::Integer), integer(static_cast<long long>(v)) {}
  constexpr FormatArg(long long v) : kind(Kind::Integer), integer(v) {}
  constexpr FormatArg(float v) : kind(Kind::Floating), real(v) {}
  constexpr FormatArg(double v) : kind(Kind::Floating), real(v) {}
  FormatArg(Real v) : kind(Kind::Floating), real(static_cast<double>(v)) {}
  constexpr FormatArg(const char* v) : kind(Kind::Text), text(v) {}
};

// Where a formatted read stores one item. %s needs a bounded array.
struct ScanArg {
  enum class Kind : std::uint8_t { Int16, Float, Double, Text };
  Kind kind;
  void* target;
  std::size_t capacity = 0;

  constexpr ScanArg(std::int16_t* p) : kind(Kind::Int16), target(p) {}
  constexpr ScanArg(float* p) : kind(Kind::Float), target(p) {}
  constexpr ScanArg(double* p) : kind(Kind::Double), target(p) {}
  template <std::size_t N>
  constexpr ScanArg(char (&array)[N]) : kind(Kind::Text), target(array), capacity(N) {}
};

// Format flags of the stream output, with the old stream library's values.
struct ios {
  enum : long {
    skipws = 0x0001,
    left = 0x0002,
    right = 0x0004,
    showpoint = 0x0100,
    uppercase = 0x0200,
    showpos = 0x0400,
    scientific = 0x0800,
    fixed = 0x1000
  };
};

}  // namespace symulacje
