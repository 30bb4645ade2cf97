/*
 * Checks the generator against known values, its restart from a seed, and the scaling of its
 * values to a range.
 */
#include "core/random_source.hpp"

#include <gtest/gtest.h>

namespace symulacje {
namespace {

TEST(RandomSource, FirstValuesFromTheInitialState) {
  RandomSource r;
  for (int expected : {346, 130, 10982, 1090, 11656, 7117, 17595, 6415, 22948}) EXPECT_EQ(r.next(), expected);
}

TEST(RandomSource, SeedRestartsTheSequence) {
  RandomSource a, b;
  a.next();
  a.seed(1);
  EXPECT_EQ(a.next(), b.next());
  RandomSource zero;
  zero.seed(0);
  EXPECT_EQ(zero.next(), 0);  // s = 1: (1 >> 16) & 0x7FFF
  // After that first step the state is 1, the same as the initial one, so the known sequence
  // begins here.
  EXPECT_EQ(zero.next(), 346);
}

TEST(RandomSource, BelowScalesTheNextValue) {
  // 346 * 3 / 32768 = 0, 130 -> 0, 10982 * 3 / 32768 = 1, 1090 -> 0, 11656 -> 1.
  RandomSource r;
  for (int expected : {0, 0, 1, 0, 1}) EXPECT_EQ(r.below(3), expected);
  RandomSource q;
  for (int i = 0; i < 1000; ++i) {
    const int v = q.below(10);
    // The largest value, 32767, gives 32767 * 10 / 32768 = 9, so 10 itself is never reached.
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
  }
}

}  // namespace
}  // namespace symulacje
