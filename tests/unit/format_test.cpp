/*
 * Checks printf-style formatting and the stream-style formatting of reals against fixed strings,
 * string lengths and the C library. The first table pins down narrowing, missing arguments and
 * unknown conversions by hand. The sweep after it builds directives from parts and asks snprintf
 * for the expected text. The last two tests cover the limit on field sizes and the flags that
 * steer format_real.
 */
#include "core/format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace symulacje {
namespace {

// The vector is taken by value and lives until format returns, so the pointer stays valid for the
// whole call.
std::string fmt(const char* f, std::vector<FormatArg> args) { return format(f, args.data(), args.size()); }

TEST(Format, ConversionsWithTheOld16BitInt) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
  };
  // A plain d keeps the low 16 bits as a signed number: 65538 - 65536 is 2, 40000 - 65536 is
  // -25536, and -32769 + 65536 is 32767. A conversion with no argument left prints 0, and an
  // unknown one is copied through. The double nearest to -1.005 lies slightly closer to zero, so
  // two decimals give -1.00.
  const std::vector<Case> cases = {
      {"%d", {FormatArg(42)}, "42"},
      {"\t%d", {FormatArg(-7)}, "\t-7"},
      {"%d", {FormatArg(65538)}, "2"},
      {"%d", {FormatArg(40000)}, "-25536"},
      {"%d", {FormatArg(-32769)}, "32767"},
      {"%u", {FormatArg(-1)}, "65535"},
      {"%ld", {FormatArg(70000L)}, "70000"},
      {"%x", {FormatArg(-1)}, "ffff"},
      {"%5d|%-4d|", {FormatArg(12), FormatArg(3)}, "   12|3   |"},
      {"%c%c", {FormatArg('o'), FormatArg(static_cast<char>(0xA2))}, "o\xA2"},
      {"%s!", {FormatArg("Z12")}, "Z12!"},
      {"%3.2f", {FormatArg(5.0)}, "5.00"},
      {"%4.2f", {FormatArg(0.0)}, "0.00"},
      {"%3.2f", {FormatArg(95.07)}, "95.07"},
      {"%.2f", {FormatArg(156.3203125f)}, "156.32"},
      {"%.2f", {FormatArg(Real(9080))}, "9080.00"},
      {"%8.2f|", {FormatArg(-1.005)}, "   -1.00|"},
      {"100%%", {}, "100%"},
      {"%d and %d", {FormatArg(1)}, "1 and 0"},
      {"%q stays", {}, "%q stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.format, c.args), c.expected) << c.format;
}

// The C library is the reference for every flag, width, precision and
// conversion, once the value is cut to what the old machine held: 16 bits
// for an int, 32 for a long.
template <class T>
std::string c_library(const std::string& directive, T value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
  return buffer;
}

TEST(Format, EveryFlagWidthPrecisionAndConversionAsTheCLibraryWithTheOldIntegerSizes) {
  const std::vector<std::string> flags = {"", "-", "+", " ", "#", "0", "+-", " 0", "#0", "-#", "+0"};
  const std::vector<std::string> widths = {"", "1", "7"};
  const std::vector<std::string> precisions = {"", ".0", ".2", ".9"};
  const std::vector<long long> integers = {0, 7, -1, 8, 255, 32767, 32768, 40000, -32769, 65538, 70000, -70000};
  const std::vector<double> reals = {0.0, 1.5, -2.25, 0.000012345, 123456.789, 1e20, -1e-300};
  const std::vector<const char*> texts = {"", "Z12", "abcdefghijk"};
  for (const std::string& flag : flags)
    for (const std::string& width : widths)
      for (const std::string& precision : precisions) {
        // The parts follow printf's order: flag +0, width 7 and precision .2 give %+07.2, to which
        // the conversion letter is added.
        const std::string prefix = "%" + flag + width + precision;
        // C leaves # undefined for d, i, u, c and s, 0 undefined for c and s, and a precision
        // undefined for c. Those pairs are skipped because snprintf is no reference there.
        const bool alternate = flag.find('#') != std::string::npos, zero = flag.find('0') != std::string::npos;
        const auto check = [&](const std::string& directive, const FormatArg& arg, const std::string& expected) {
          EXPECT_EQ(fmt(("[" + directive + "]").c_str(), {arg}), "[" + expected + "]") << directive;
        };
        for (long long v : integers) {
          if (!alternate) {
            for (const char* c : {"d", "i"}) {
              // The inner cast cuts 40000 to -25536; the outer one gives snprintf the int that the
              // directive reads from its variable arguments.
              check(prefix + c, FormatArg(v), c_library(prefix + c, static_cast<int>(static_cast<std::int16_t>(v))));
              check(prefix + "l" + c, FormatArg(v),
                    c_library(prefix + "l" + c, static_cast<long>(static_cast<std::int32_t>(v))));
            }
            // Through uint16_t, -1 becomes 65535. Cast straight to unsigned, it would keep the
            // higher bits too where int is wider.
            check(prefix + "u", FormatArg(v),
                  c_library(prefix + "u", static_cast<unsigned>(static_cast<std::uint16_t>(v))));
            check(prefix + "lu", FormatArg(v),
                  c_library(prefix + "lu", static_cast<unsigned long>(static_cast<std::uint32_t>(v))));
          }
          for (const char* c : {"x", "X", "o"}) {
            check(prefix + c, FormatArg(v),
                  c_library(prefix + c, static_cast<unsigned>(static_cast<std::uint16_t>(v))));
            check(prefix + "l" + c, FormatArg(v),
                  c_library(prefix + "l" + c, static_cast<unsigned long>(static_cast<std::uint32_t>(v))));
          }
        }
        for (double v : reals)
          for (const char* c : {"f", "e", "E", "g", "G"}) check(prefix + c, FormatArg(v), c_library(prefix + c, v));
        if (!alternate && !zero) {
          for (const char* t : texts) check(prefix + "s", FormatArg(t), c_library(prefix + "s", t));
          if (precision.empty())
            for (int c : {int{'o'}, 0xA2})
              check(prefix + "c", FormatArg(static_cast<char>(c)), c_library(prefix + "c", c));
        }
      }
  // Widths and precisions given as arguments.
  EXPECT_EQ(
      fmt("%*d|%-*d|%.*f", {FormatArg(5), FormatArg(42), FormatArg(4), FormatArg(7), FormatArg(2), FormatArg(3.14159)}),
      "   42|7   |3.14");
}

TEST(Format, HugeWidthsAreCapped) {
  // Width and precision each stop at 256. The second result is 258 long because a digit and the
  // point precede the 256 decimals.
  EXPECT_EQ(fmt("%99999d", {FormatArg(1)}).size(), 256u);
  EXPECT_EQ(fmt("%.99999f", {FormatArg(1.0)}).size(), 258u);
}

// With neither fixed nor scientific set, precision counts significant digits, and trailing zeros
// are dropped unless showpoint is set: 2.0 at precision 3 gives 2 or 2.00. With either of them
// set, it counts decimals.
TEST(Format, StreamRealsFollowTheStreamFlags) {
  EXPECT_EQ(format_real(855.2312, ios::fixed, 2), "855.23");
  EXPECT_EQ(format_real(1000.0f, ios::fixed, 2), "1000.00");
  EXPECT_EQ(format_real(24.25f, ios::fixed, 2), "24.25");
  EXPECT_EQ(format_real(0.5, 0, 6), "0.5");
  EXPECT_EQ(format_real(1234567.0, 0, 6), "1.23457e+06");
  // The largest float has 39 digits before the point; the point and two decimals make 42.
  EXPECT_EQ(format_real(3.4028234663852886e38, ios::fixed, 2).size(), 42u);
  struct Case {
    double value;
    long flags;
    int precision;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {2.0,     0,                                 3, "2"},
      {2.0,     ios::showpoint,                    3, "2.00"},
      {1.0,     ios::showpoint | ios::fixed,       0, "1."},
      {1.0,     ios::fixed,                        0, "1"},
      {2.5,     ios::showpos,                      6, "+2.5"},
      {-2.5,    ios::showpos | ios::fixed,         1, "-2.5"},
      {1.5,     ios::scientific,                   2, "1.50e+00"},
      {1.5,     ios::scientific | ios::uppercase,  2, "1.50E+00"},
      {1e-10,   ios::uppercase,                    3, "1E-10"},
      {1234.5,  ios::showpos | ios::showpoint,     6, "+1234.50"},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(format_real(c.value, c.flags, c.precision), c.expected)
        << c.value << " " << c.flags << " " << c.precision;
}

}  // namespace
}  // namespace symulacje
