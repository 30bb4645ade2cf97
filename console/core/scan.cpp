/*
 * Turns the characters of a LineInput into numbers and words, singly or as a scanf-like format
 * directs. The prefix functions only measure and convert text; scan_int16 and scan_real hand them
 * in.rest() and consume just the length they return, so a failed match leaves its characters for
 * the next read. scan_format checks the kind of each argument before reading for it, since the
 * target is an untyped pointer.
 */
#include "core/scan.hpp"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/decimal_to_extended.hpp"

namespace symulacje {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A whole decimal number, rounded to nearest even: the C library's for
// long double, our own for our own real.
[[maybe_unused]] void read_decimal(std::string_view token, long double& value) {
  // strtold reads up to a terminator, which a string_view need not have, hence the copy.
  value = std::strtold(std::string(token).c_str(), nullptr);
}
[[maybe_unused]] void read_decimal(std::string_view token, ExtendedReal& value) { value = decimal_to_extended(token); }

}  // namespace

std::size_t integer_prefix(std::string_view text, std::int16_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !is_digit(text[i])) return 0;
  std::uint16_t low = 0;  // unsigned: wraps by definition, keeping the low 16 bits
  // "70000" ends as 70000 - 65536 = 4464.
  for (; i < text.size() && is_digit(text[i]); ++i)
    low = static_cast<std::uint16_t>(low * 10u + static_cast<unsigned>(text[i] - '0'));
  // Negating modulo 65536 keeps the low bits right even out of range: "-40000" gives 65536 - 40000
  // = 25536.
  if (negative) low = static_cast<std::uint16_t>(0u - low);
  value = static_cast<std::int16_t>(low);
  return i;
}

std::size_t real_prefix(std::string_view text, Real& value) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits on both sides of the point count together, so "5." and ".5" are numbers while "." and
  // "-" are not.
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // j looks ahead and i follows only once an exponent digit is found: "2e+" has length 1, and
    // "e+" stays in the input.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  read_decimal(text.substr(0, i), value);
  return i;
}

Scanned<std::int16_t> scan_int16(LineInput& in) {
  if (!in.skip_white_space()) return {ScanStatus::End};
  std::int16_t value = 0;
  const std::size_t used = integer_prefix(in.rest(), value);
  if (used == 0) return {ScanStatus::NoMatch};
  in.consume(used);
  return {ScanStatus::Stored, value};
}

Scanned<Real> scan_real(LineInput& in) {
  if (!in.skip_white_space()) return {ScanStatus::End};
  Real value = 0;
  const std::size_t used = real_prefix(in.rest(), value);
  if (used == 0) return {ScanStatus::NoMatch};
  in.consume(used);
  return {ScanStatus::Stored, value};
}

float to_float_saturated(Real v) {
  const float f = static_cast<float>(v);
  // Infinity is replaced whether it came from overflow or was there before; NaN passes through
  // unchanged.
  if (std::isinf(f)) return std::signbit(f) ? -FLT_MAX : FLT_MAX;
  return f;
}

double to_double_saturated(Real v) {
  const double d = static_cast<double>(v);
  if (std::isinf(d)) return std::signbit(d) ? -DBL_MAX : DBL_MAX;
  return d;
}

ScanStatus scan_word(LineInput& in, char* out, std::size_t capacity) {
  if (!in.skip_white_space()) return ScanStatus::End;
  std::size_t stored = 0;
  for (int c = in.peek(); c >= 0 && !is_space(c); c = in.peek()) {
    // Adding to stored, rather than subtracting from capacity, keeps a capacity of 0 from wrapping
    // round. With capacity 4, three characters are stored and the rest are only consumed.
    if (stored + 1 < capacity) out[stored++] = static_cast<char>(c);
    in.get();
  }
  if (capacity > 0) out[stored] = '\0';
  return ScanStatus::Stored;
}

int scan_format(LineInput& in, const char* format, const ScanArg* args, std::size_t count) {
  int stored = 0;
  std::size_t next = 0;
  // The end of input gives -1 only while nothing is stored; after that the count is returned, as
  // it is for a mismatch.
  const auto ended = [&] { return stored == 0 ? -1 : stored; };
  for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
    if (is_space(static_cast<unsigned char>(*p))) {
      in.skip_white_space();
      continue;
    }
    if (*p != '%' || p[1] == '%') {
      // "%%" skips white space as a conversion does; a plain character
      // must be the very next one.
      if (*p == '%' && !in.skip_white_space()) return ended();
      if (*p == '%') ++p;
      const int c = in.peek();
      if (c < 0) return ended();
      if (c != static_cast<unsigned char>(*p)) return stored;
      in.get();
      continue;
    }
    ++p;
    bool wide = false;
    while (*p == 'l' || *p == 'L' || *p == 'h') wide = wide || *p++ != 'h';
    // A conversion with no argument left stops the scan before any input is read for it.
    if (next >= count) return stored;
    const ScanArg& arg = args[next++];
    switch (*p) {
      case 'd':
      case 'i':
      case 'u': {
        // %u shares the signed path, so "65535" is stored as -1.
        if (arg.kind != ScanArg::Kind::Int16) return stored;
        const auto r = scan_int16(in);
        if (r.status == ScanStatus::End) return ended();
        if (r.status == ScanStatus::NoMatch) return stored;
        *static_cast<std::int16_t*>(arg.target) = r.value;
        break;
      }
      case 'f':
      case 'e':
      case 'g': {
        const ScanArg::Kind wanted = wide ? ScanArg::Kind::Double : ScanArg::Kind::Float;
        if (arg.kind != wanted) return stored;
        const auto r = scan_real(in);
        if (r.status == ScanStatus::End) return ended();
        if (r.status == ScanStatus::NoMatch) return stored;
        if (wide)
          *static_cast<double*>(arg.target) = to_double_saturated(r.value);
        else
          *static_cast<float*>(arg.target) = to_float_saturated(r.value);
        break;
      }
      case 's': {
        if (arg.kind != ScanArg::Kind::Text) return stored;
        // scan_word returns only End or Stored, so there is no mismatch to handle.
        if (scan_word(in, static_cast<char*>(arg.target), arg.capacity) == ScanStatus::End) return ended();
        break;
      }
      // A format that ends just after '%' also lands here, which keeps the loop from stepping past
      // the terminator.
      default: return stored;
    }
    ++stored;
  }
  return stored;
}

}  // namespace symulacje
