// Reading numbers and words from the keyboard line with the old rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/format_args.hpp"
#include "core/line_input.hpp"
#include "core/real.hpp"

namespace symulacje {

enum class ScanStatus { Stored, NoMatch, End };

template <class T>
struct Scanned {
  ScanStatus status;
  T value{};
};

// The length of the decimal integer (optional sign, digits) at the start of
// `text`, 0 if there is none; its value keeps the low 16 bits.
std::size_t integer_prefix(std::string_view text, std::int16_t& value);
// The length of the decimal real (sign, digits, fraction, exponent) at the
// start of `text`, 0 if there is none.
std::size_t real_prefix(std::string_view text, Real& value);

// Skip white space, then read one item. A read that meets no number stores
// nothing and consumes nothing after the white space.
Scanned<std::int16_t> scan_int16(LineInput& in);
Scanned<Real> scan_real(LineInput& in);
// Beyond the single range the largest single magnitude, with its sign.
float to_float_saturated(Real v);
double to_double_saturated(Real v);
// One word into `out`, at most capacity - 1 bytes and a terminator; the
// rest of the word is consumed.
ScanStatus scan_word(LineInput& in, char* out, std::size_t capacity);

// Reads as the old scanf: white space in `format` skips any white space,
// "%%" and any other character must come next in the input, %d %i %u store
// into a 16-bit int, %f %e %g into a float and %lf %le %lg into a double,
// %s a word into a bounded array. Stops at the first item that does not
// match or whose argument is of another type, storing nothing for it.
// Returns the number of items stored, or -1 when the input ends before the
// first.
int scan_format(LineInput& in, const char* format, const ScanArg* args, std::size_t count);

}  // namespace symulacje
