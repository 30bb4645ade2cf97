/*
 * Checks that the dos helpers keep the low 16 bits of a result, read as a signed number, for
 * integer arithmetic and for truncated reals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dos.hpp"

namespace {

TEST(Arithmetic16, SumsAndProductsWrapLikeA16BitMachine) {
  EXPECT_EQ(dos::add16(32767, 1), -32768);
  EXPECT_EQ(dos::sub16(-32768, 1), 32767);
  // 32770 - 65536 = -32766, and below 60000 - 65536 = -5536.
  EXPECT_EQ(dos::mul16(3277, 10), -32766);
  EXPECT_EQ(dos::mul16(300, 200), -5536);
  EXPECT_EQ(dos::mul16(-1, -32768), -32768);
  EXPECT_EQ(dos::wrap16(65538), 2);
  EXPECT_EQ(dos::wrap16(-65537), -1);
}

TEST(Arithmetic16, RealsTruncateTowardZeroKeepingTheLow16Bits) {
  struct Case {
    dos::extended v;
    std::int16_t expected;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // The fraction goes first, then multiples of 65536: 40000 becomes -25536 and -32769 becomes
  // 32767. 1e20 is itself a multiple of 65536 and gives 0; infinities and NaN must give 0 too.
  const Case cases[] = {
      {94.999, 94},
      {-5.9, -5},
      {-0.5, 0},
      {65538.5, 2},
      {40000.0, -25536},
      {-32769.0, 32767},
      {123456789012.75, 6676},
      {1e20, 0},
      {-1e20, 0},
      // Beyond 64 bits' signed range: 2^63 + 5.
      {dos::extended(9223372036854775807LL) + 6, 5},
      {-(dos::extended(9223372036854775807LL) + 6), -5},
      {infinity, 0},
      {-infinity, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::trunc16(c.v), c.expected) << static_cast<double>(c.v);
}

}  // namespace
