// Our extended real against the x87 it stands in for, on inputs that
// coverage steers: an odd first byte reads the rest as two operands, each
// perhaps with a short significand, of every operation and conversion
// (products and quotients by every path the layer can take, each fast path
// where it decides, and the exact code alone), an even one as decimal text.
// A difference aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/decimal_to_extended.hpp"
#include "core/extended_real.hpp"
#include "core/scan.hpp"
#include "support/extended_real_hardware.hpp"

using namespace symulacje;
using testing::hardware;
using testing::identical;

namespace {

ExtendedReal operand(const std::uint8_t* bytes) {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&sign_exponent, bytes + 8, sizeof sign_exponent);
  // A valid encoding: the integer bit set exactly when the exponent is not 0.
  const std::uint64_t integer = std::uint64_t{1} << 63;
  significand = (sign_exponent & 0x7FFF) == 0 ? significand & ~integer : significand | integer;
  return ExtendedReal::from_bits(sign_exponent, significand);
}

void require(bool same) {
  if (!same) std::abort();
}

// A fast path's result where it decides, and the exact code's, against the
// hardware's.
void by_paths(bool decided, ExtendedReal fast, ExtendedReal exact, long double h) {
  require(!decided || identical(fast, h));
  require(identical(exact, h));
}

template <extended_paths::Path kVia>
void product_and_quotient(ExtendedReal a, ExtendedReal b, long double product, long double quotient) {
  ExtendedReal r;
  require(!extended_paths::fast_product<kVia>(a, b, r) || identical(r, product));
  require(!extended_paths::fast_quotient<kVia>(a, b, r) || identical(r, quotient));
}

void operations(ExtendedReal a, ExtendedReal b) {
  const long double ha = hardware(a), hb = hardware(b);
  require(identical(a + b, ha + hb));
  require(identical(a - b, ha - hb));
  require(identical(a * b, ha * hb));
  require(identical(a / b, ha / hb));
  ExtendedReal r;
  bool decided = extended_paths::fast_sum(a, b, r);
  by_paths(decided, r, extended_paths::exact_sum(a, b), ha + hb);
  decided = extended_paths::fast_difference(a, b, r);
  by_paths(decided, r, extended_paths::exact_difference(a, b), ha - hb);
  decided = extended_paths::fast_product(a, b, r);
  by_paths(decided, r, extended_paths::exact_product(a, b), ha * hb);
  require(identical(extended_paths::exact_quotient(a, b), ha / hb));
  product_and_quotient<extended_paths::Path::fma>(a, b, ha * hb, ha / hb);
  product_and_quotient<extended_paths::Path::split>(a, b, ha * hb, ha / hb);
  product_and_quotient<extended_paths::Path::fma_if_present>(a, b, ha * hb, ha / hb);
  // The long division that stands in for a 128 / 64-bit divide elsewhere,
  // on a dividend and divisor made of the operands' significands.
  const std::uint64_t divisor = b.significand() | (std::uint64_t{1} << 63), high = a.significand() % divisor,
                      low = b.significand() ^ (a.significand() << 17);
  std::uint64_t remainder;
  const std::uint64_t q = extended_paths::detail::divide_by_digits(high, low, divisor, remainder);
  const unsigned __int128 dividend = (static_cast<unsigned __int128>(high) << 64) | low;
  require(q == static_cast<std::uint64_t>(dividend / divisor) &&
          remainder == static_cast<std::uint64_t>(dividend % divisor));
  require(identical(sqrt(a), std::sqrt(ha)));
  require((a < b) == (ha < hb) && (a == b) == (ha == hb) && (a > b) == (ha > hb));
  const float f = static_cast<float>(a), hf = static_cast<float>(ha);
  const double d = static_cast<double>(a), hd = static_cast<double>(ha);
  require(std::memcmp(&f, &hf, sizeof f) == 0 && std::memcmp(&d, &hd, sizeof d) == 0);
  // Beyond the range the language leaves the hardware's conversion undefined
  // (the sanitizer stops there); the unit test compares those.
  if (std::fabs(ha) < 0x1p63L) require(static_cast<long long>(a) == static_cast<long long>(ha));
}

// Bytes as the characters of a decimal number, digits the likeliest.
void decimal(const std::uint8_t* data, std::size_t size) {
  static const char kAlphabet[] = "0123456789012345678901234567890123456789.e-+";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += kAlphabet[data[i] % (sizeof kAlphabet - 1)];
  Real ignored;
  const std::size_t length = real_prefix(text, ignored);
  if (length == 0) return;
  const std::string token = text.substr(0, length);
  require(identical(decimal_to_extended(token), std::strtold(token.c_str(), nullptr)));
}

// An operand with its significand cut to its top `bits` bits (1 to 64), as
// the programs' floats and doubles (24 and 53) and the short factors of a
// product have it: random 64-bit significands almost never reach the
// branches for factors of 26 bits or fewer.
ExtendedReal cut(ExtendedReal x, unsigned bits) {
  const std::uint64_t kept = bits >= 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> bits);
  return ExtendedReal::from_bits(x.sign_exponent(), x.significand() & kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 1) != 0) {
    // The next two bytes say how many bits of each significand are kept
    // (all of them below 128, else 1 to 64), the next twenty are the operands.
    const auto bits = [](std::uint8_t byte) { return byte < 128 ? 64U : byte % 64U + 1U; };
    if (size >= 23) operations(cut(operand(data + 3), bits(data[1])), cut(operand(data + 13), bits(data[2])));
  } else {
    decimal(data + 1, size - 1);
  }
  return 0;
}
