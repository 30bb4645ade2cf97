#include "core/format.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace symulacje {
namespace {

std::string fmt(const char* f, std::vector<FormatArg> args) { return format(f, args.data(), args.size()); }

TEST(Format, ConversionsWithTheOld16BitInt) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
  };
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

TEST(Format, HugeWidthsAreCapped) {
  EXPECT_EQ(fmt("%99999d", {FormatArg(1)}).size(), 256u);
  EXPECT_EQ(fmt("%.99999f", {FormatArg(1.0)}).size(), 258u);
}

TEST(Format, StreamRealsFollowTheStreamFlags) {
  EXPECT_EQ(format_real(855.2312, ios::fixed, 2), "855.23");
  EXPECT_EQ(format_real(1000.0f, ios::fixed, 2), "1000.00");
  EXPECT_EQ(format_real(24.25f, ios::fixed, 2), "24.25");
  EXPECT_EQ(format_real(0.5, 0, 6), "0.5");
  EXPECT_EQ(format_real(1234567.0, 0, 6), "1.23457e+06");
  EXPECT_EQ(format_real(3.4028234663852886e38, ios::fixed, 2).size(), 42u);
}

}  // namespace
}  // namespace symulacje
