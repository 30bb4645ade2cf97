// Decimal reading into our extended real against the C library's strtold
// on x86-64: ordinary numbers, the edges of the range, megabyte digit
// strings, random numbers over the whole range, and the hardest: the exact
// halfway points between neighbouring values and numbers a hair either
// side of them.
#include "core/decimal_to_extended.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "support/extended_real_hardware.hpp"

namespace symulacje {
namespace {

using testing::hardware;
using testing::identical;
using testing::samples;
using testing::show;
using testing::soft;

std::string shortened(const std::string& text) { return text.size() <= 80 ? text : text.substr(0, 77) + "..."; }

::testing::AssertionResult reads_as_strtold(const std::string& text) {
  const ExtendedReal ours = decimal_to_extended(text);
  const long double theirs = std::strtold(text.c_str(), nullptr);
  if (identical(ours, theirs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shortened(text) << " (" << text.size() << " characters): ours " << show(ours)
                                       << ", strtold " << show(soft(theirs));
}

TEST(DecimalToExtended, ReadsAsStrtoldDoesAtTheEdgesAndOnMegabyteStrings) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  const std::string megabyte(1 << 20, '7');
  const std::string cases[] = {
      "0",
      "-0",
      "0.000",
      "-0e99999999999999999999",
      "5.",
      ".5",
      "+000123.4500",
      "0.05",
      "0.01",
      "3.14",
      "0.006",
      "65538",
      "-32769",
      "1e39",
      "-1e39",
      "3.4028235e38",
      "1.7976931348623157e308",
      "1e4931",
      // Around the largest value and beyond it; around the smallest normal,
      // the smallest subnormal and half of it, and far below the range.
      // (The exact halfway points are the next test's.)
      "1.18973149535723176502e4932",
      "1.18973149535723176505e4932",
      "1.1897314953572317651e4932",
      "1e4933",
      "-1e99999999999999999999",
      "3.36210314311209350626e-4932",
      "3.64519953188247460253e-4951",
      "1.82259976594123730126e-4951",
      "1.8225997659412373013e-4951",
      "1e-4952",
      "-1e-99999999999999999999",
      // 19 digits and more, around the exact paths.
      "9999999999999999999",
      "18446744073709551615",
      "18446744073709551616.5",
      "1234567890123456789e-27",
      "1234567890123456789e27",
      "12345678901234567890e-28",
      // Megabyte strings: digits, a point among them, a long exponent.
      megabyte,
      "0." + megabyte,
      "7." + megabyte,
      "0." + std::string(1 << 20, '0') + "1",
      megabyte + "e-1048000",
      "1e" + std::string(1 << 20, '0') + "5",
      "1" + std::string(1 << 20, '0') + "e-1048576",
      "2." + std::string(1 << 20, '0') + "1",
  };
  for (const std::string& text : cases) EXPECT_TRUE(reads_as_strtold(text));
}

TEST(DecimalToExtended, RandomNumbersOverTheWholeRangeReadAsStrtoldDoes) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  std::mt19937_64 random(21);
  const std::uint64_t n = samples() / 10;
  std::uint64_t differ = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    std::string text = (random() & 1) ? "-" : "";
    const int digits = static_cast<int>(random() % 8 == 0 ? 1 + random() % 400 : 1 + random() % 25);
    const int point = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    const long exponent = static_cast<long>(random() % 10000) - 5000;
    text += "e" + std::to_string(exponent);
    if (!reads_as_strtold(text) && ++differ <= 10) ADD_FAILURE() << reads_as_strtold(text).message();
  }
  std::cout << "[ counts   ] random decimal numbers: " << n << " cases, " << differ << " differ\n";
  EXPECT_EQ(differ, 0u);
}

// An exact decimal: digits × 10^exponent.
struct Decimal {
  std::string digits;
  long exponent;
};

// Every digit of a long double, as the C library prints it.
Decimal exact(long double v) {
  int binary;
  std::frexp(v, &binary);
  // A value of m × 2^e with e < 0 has -e decimal places.
  const int places = std::max(0, 64 - binary);
  const int precision = places + static_cast<int>(std::floor(std::log10(v))) + 2;
  std::string text(static_cast<std::size_t>(precision) + 32, '\0');
  text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), "%.*Le", precision, v)));
  const auto e = text.find('e');
  Decimal d{text.substr(0, 1) + text.substr(2, e - 2), std::stol(text.substr(e + 1)) - precision};
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

// (a + b) / 2, exactly.
Decimal halfway(Decimal a, Decimal b) {
  const long exponent = std::min(a.exponent, b.exponent) - 1;  // one more place for the half
  a.digits += std::string(static_cast<std::size_t>(a.exponent - exponent), '0');
  b.digits += std::string(static_cast<std::size_t>(b.exponent - exponent), '0');
  const std::size_t width = std::max(a.digits.size(), b.digits.size()) + 1;
  a.digits.insert(0, width - a.digits.size(), '0');
  b.digits.insert(0, width - b.digits.size(), '0');
  std::string sum(width, '0');
  int carry = 0;
  for (std::size_t i = width; i-- > 0;) {
    const int s = (a.digits[i] - '0') + (b.digits[i] - '0') + carry;
    sum[i] = static_cast<char>('0' + s % 10);
    carry = s / 10;
  }
  std::string half(width, '0');
  int rest = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const int v = rest * 10 + (sum[i] - '0');
    half[i] = static_cast<char>('0' + v / 2);
    rest = v % 2;
  }
  return {half.substr(half.find_first_not_of('0')), exponent};
}

std::string text_of(const Decimal& d) { return d.digits + "e" + std::to_string(d.exponent); }

// The same number a hair below: the last digit less one, then nines.
std::string just_below(Decimal d) {
  std::size_t i = d.digits.size();
  while (d.digits[--i] == '0') d.digits[i] = '9';
  --d.digits[i];
  return d.digits + "9999999e" + std::to_string(d.exponent - 7);
}

TEST(DecimalToExtended, HalfwayPointsTieToEvenAndAHairEitherSideRoundsAway) {
  if (!testing::have_hardware()) GTEST_SKIP() << "long double here is not the x87 extended format";
  std::mt19937_64 random(22);
  const std::uint64_t n = samples() / 200;
  std::uint64_t cases = 0, differ = 0;
  const auto check = [&](const std::string& text) {
    ++cases;
    const auto result = reads_as_strtold(text);
    if (!result && ++differ <= 10) ADD_FAILURE() << result.message();
  };
  for (std::uint64_t i = 0; i < n; ++i) {
    // Mostly ordinary magnitudes, some anywhere, some at either edge.
    int exponent;
    switch (random() % 8) {
      case 0: exponent = static_cast<int>(random() % 0x7FFE); break;
      case 1: exponent = static_cast<int>(random() % 70); break;
      case 2: exponent = 0x7FFE - static_cast<int>(random() % 70); break;
      default: exponent = 0x3FFF - 100 + static_cast<int>(random() % 200);
    }
    std::uint64_t significand = random();
    significand = exponent == 0 ? significand >> 1 : significand | (std::uint64_t{1} << 63);
    if (random() % 4 == 0) significand &= ~std::uint64_t{0} << (random() % 64);  // even and odd neighbours
    if (significand == 0) continue;
    const long double a = hardware(ExtendedReal::from_bits(static_cast<std::uint16_t>(exponent), significand));
    const long double b = std::nextafter(a, HUGE_VALL);
    if (std::isinf(b)) continue;
    const Decimal h = halfway(exact(a), exact(b));
    check(text_of(h));
    check(just_below(h));
    check(h.digits + "0000001e" + std::to_string(h.exponent - 7));
    // Digits far beyond those that decide, a megabyte later, still count.
    if (i % 64 == 0) check(h.digits + std::string(1 << 20, '0') + "1e" + std::to_string(h.exponent - (1 << 20) - 1));
  }
  std::cout << "[ counts   ] halfway points and their neighbours: " << cases << " cases, " << differ << " differ\n";
  EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace symulacje
