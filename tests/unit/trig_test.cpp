// Sine and cosine against MPFR: the constants, the fast path's error bound,
// the rounding decision, the exact path, and the correctly rounded results
// over a sample drawn to hit the hard cases.
#include "core/trig.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/trig_constants.hpp"
#include "core/trig_detail.hpp"
#include "unit/trig_near_quadrant_angles.hpp"
#include "unit/trig_reference.hpp"

static_assert(sizeof(unsigned long) == 8, "MPFR's ui functions carry the 64-bit words");

namespace {

namespace trig = symulacje::trig;
using symulacje::testing::DoubleReference;
using symulacje::testing::orbita_theta;
using symulacje::testing::same_bits;
using trig::u128;

struct Argument {
  double x;
  const char* kind;
};

double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

// The double nearest k * pi/2 (k up to 2^1000), moved by `ulps` steps.
double near_multiple_of_half_pi(const std::string& k, int ulps) {
  mpfr_t a, b;
  mpfr_init2(a, 2200);
  mpfr_init2(b, 2200);
  mpfr_const_pi(a, MPFR_RNDN);
  mpfr_div_2ui(a, a, 1, MPFR_RNDN);
  mpfr_set_str(b, k.c_str(), 10, MPFR_RNDN);
  mpfr_mul(a, a, b, MPFR_RNDN);
  double x = mpfr_get_d(a, MPFR_RNDN);
  mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
  for (; ulps > 0; --ulps) x = std::nextafter(x, INFINITY);
  for (; ulps < 0; ++ulps) x = std::nextafter(x, -INFINITY);
  return x;
}

const std::vector<Argument>& sample() {
  static const std::vector<Argument> arguments = [] {
    DoubleReference init_exponent_range;
    std::vector<Argument> v;
    std::mt19937_64 random(20240614);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    // Any finite double, by its bit pattern: mostly huge or tiny.
    for (int i = 0; i < 6000; ++i) {
      const double x = from_bits(random());
      if (std::isfinite(x)) v.push_back({x, "any double"});
    }
    // Magnitudes 2^-30 .. 2^40, evenly in the exponent: the ordinary range.
    for (int i = 0; i < 12000; ++i) {
      const double x = std::ldexp(uniform(1, 2), static_cast<int>(random() % 71) - 30);
      v.push_back({random() % 2 ? x : -x, "ordinary"});
    }
    // Around the thresholds below which sin x = x and cos x = 1, and
    // around pi/4 where the reduction starts.
    for (const double edge : {0x1p-27, 0x1p-26, 0.78125, M_PI / 4}) {
      double x = edge;
      for (int i = 0; i < 20; ++i) x = std::nextafter(x, 0.0);
      for (int i = 0; i < 40; ++i, x = std::nextafter(x, 1.0)) v.push_back({x, "threshold"});
    }
    // Subnormals, the largest doubles, and the edges of the exponent range.
    for (int i = 0; i < 200; ++i) v.push_back({from_bits(random() % (std::uint64_t{1} << 52)), "subnormal"});
    for (std::uint64_t b = 0x7FEFFFFFFFFFFFFFULL; b > 0x7FEFFFFFFFFFFFFFULL - 200; --b)
      v.push_back({from_bits(b), "huge"});
    v.push_back({std::numeric_limits<double>::min(), "huge"});
    // Nearest doubles to multiples of pi/2, and their neighbours: the
    // remainder loses up to 60 or so leading bits to cancellation.
    for (int digits = 1; digits <= 300; digits += 3) {
      for (int i = 0; i < 6; ++i) {
        std::string k = std::to_string(1 + random() % 9);
        while (static_cast<int>(k.size()) < digits) k += static_cast<char>('0' + random() % 10);
        for (int ulps = -2; ulps <= 2; ++ulps) v.push_back({near_multiple_of_half_pi(k, ulps), "near k pi/2"});
      }
    }
    // orbita's theta for random float angles, and every tenth of a degree
    // from -360 to 360 as a user types it.
    for (int i = 0; i < 6000; ++i) {
      const float kat = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      if (std::isfinite(kat)) v.push_back({orbita_theta(kat), "orbita, any float"});
    }
    for (int tenths = -3600; tenths <= 3600; ++tenths) {
      const std::string typed = std::to_string(tenths / 10) + "." + std::to_string(std::abs(tenths % 10));
      const float kat = std::strtof((tenths < 0 && tenths > -10 ? "-" + typed : typed).c_str(), nullptr);
      v.push_back({orbita_theta(kat), "orbita, typed"});
    }
    // Every float angle whose theta lies within 2^-20 of a nonzero multiple
    // of pi/2 (found by the sweep over all of them), and its negative.
    for (const std::uint32_t bits : symulacje::testing::kNearQuadrantAngles) {
      const float kat = std::bit_cast<float>(bits);
      v.push_back({orbita_theta(kat), "orbita, near k pi/2"});
      v.push_back({orbita_theta(-kat), "orbita, near k pi/2"});
    }
    return v;
  }();
  return arguments;
}

// The true value minus the approximation, in units of its last bit.
double approximation_error(trig::Function f, double x, const trig::Approximation& a) {
  mpfr_t t, m;
  mpfr_init2(t, 600);
  mpfr_init2(m, 600);
  mpfr_set_d(t, x, MPFR_RNDN);
  if (f == trig::Function::sine) {
    mpfr_sin(t, t, MPFR_RNDN);
  } else {
    mpfr_cos(t, t, MPFR_RNDN);
  }
  if (a.negative) mpfr_neg(t, t, MPFR_RNDN);
  mpfr_mul_2si(t, t, -a.exponent, MPFR_RNDN);
  mpfr_set_ui(m, static_cast<unsigned long>(a.mantissa >> 64), MPFR_RNDN);
  mpfr_mul_2ui(m, m, 64, MPFR_RNDN);
  mpfr_add_ui(m, m, static_cast<unsigned long>(a.mantissa & ~std::uint64_t{0}), MPFR_RNDN);
  mpfr_sub(t, t, m, MPFR_RNDN);
  const double units = mpfr_get_d(t, MPFR_RNDN);
  mpfr_clears(t, m, static_cast<mpfr_ptr>(nullptr));
  return units;
}

constexpr trig::Function kFunctions[] = {trig::Function::sine, trig::Function::cosine};
const char* name(trig::Function f) { return f == trig::Function::sine ? "sin" : "cos"; }

TEST(Trig, ConstantsAreTheBitsOfTwoOverPiAndPi) {
  mpfr_t v;
  mpfr_init2(v, 64 * symulacje::kTwoOverPiWords + 64);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_ui_div(v, 2, v, MPFR_RNDN);
  for (int i = 0; i < symulacje::kTwoOverPiWords; ++i) {
    mpfr_mul_2ui(v, v, 64, MPFR_RNDN);
    const std::uint64_t word = mpfr_get_ui(v, MPFR_RNDZ);
    mpfr_frac(v, v, MPFR_RNDN);
    EXPECT_EQ(symulacje::kTwoOverPi[i], word) << "word " << i;
  }
  mpfr_set_prec(v, 128);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_mul_2ui(v, v, 126, MPFR_RNDN);
  mpfr_t high;
  mpfr_init2(high, 128);
  mpfr_div_2ui(high, v, 64, MPFR_RNDN);
  EXPECT_EQ(symulacje::kQuarterPi[0], mpfr_get_ui(high, MPFR_RNDZ));
  mpfr_set_ui(high, symulacje::kQuarterPi[0], MPFR_RNDN);
  mpfr_mul_2ui(high, high, 64, MPFR_RNDN);
  mpfr_sub(v, v, high, MPFR_RNDN);
  EXPECT_EQ(symulacje::kQuarterPi[1], mpfr_get_ui(v, MPFR_RNDN));
  mpfr_clears(v, high, static_cast<mpfr_ptr>(nullptr));
}

TEST(Trig, SineAndCosineAreCorrectlyRounded) {
  DoubleReference mpfr;
  int failures = 0;
  for (const Argument& a : sample()) {
    const double want_sin = mpfr.sin(a.x), want_cos = mpfr.cos(a.x);
    const double got_sin = symulacje::sine(a.x), got_cos = symulacje::cosine(a.x);
    if ((!same_bits(got_sin, want_sin) || !same_bits(got_cos, want_cos)) && ++failures <= 10) {
      ADD_FAILURE() << a.kind << " x=" << std::hexfloat << a.x << ": sin " << got_sin << " (want " << want_sin
                    << "), cos " << got_cos << " (want " << want_cos << ")";
    }
  }
  EXPECT_EQ(failures, 0) << "of " << sample().size() << " arguments";
}

TEST(Trig, FastPathStaysWithinItsErrorBound) {
  DoubleReference init_exponent_range;
  double worst[2] = {0, 0};
  for (const Argument& a : sample()) {
    if (std::fabs(a.x) < 0x1p-27) continue;
    for (const trig::Function f : kFunctions) {
      const auto approximation = trig::approximate(f, a.x);
      if (!approximation) continue;  // the exact path's case
      const double error = approximation_error(f, a.x, *approximation);
      ASSERT_LE(std::fabs(error), static_cast<double>(approximation->error))
          << name(f) << " of " << a.kind << " x=" << std::hexfloat << a.x;
      double& w = worst[f == trig::Function::sine ? 0 : 1];
      w = std::fmax(w, std::fabs(error));
    }
  }
  std::printf("largest error seen, in units of the last of 128 bits: sin %.2f, cos %.2f\n", worst[0], worst[1]);
}

TEST(Trig, RoundingDecisionSettlesOnlyWhatTheErrorAllows) {
  // With the error widened to a quarter of a double's last bit, about half
  // the arguments are left open; every one settled must be right.
  DoubleReference mpfr;
  int settled = 0, open = 0;
  for (const Argument& a : sample()) {
    if (std::fabs(a.x) < 0x1p-27) continue;
    for (const trig::Function f : kFunctions) {
      const auto approximation = trig::approximate(f, a.x);
      if (!approximation) continue;
      const int width = 128 - static_cast<int>(approximation->mantissa >> 127 == 0);
      const auto rounded = trig::round_if_settled(*approximation, u128{1} << (width - 53 - 2));
      if (!rounded) {
        ++open;
        continue;
      }
      ++settled;
      const double want = f == trig::Function::sine ? mpfr.sin(a.x) : mpfr.cos(a.x);
      ASSERT_TRUE(same_bits(*rounded, want))
          << name(f) << " of " << a.kind << " x=" << std::hexfloat << a.x << ": " << *rounded << ", want " << want;
    }
  }
  EXPECT_GT(settled, 0);
  EXPECT_GT(open, 0);
}

TEST(Trig, ExactPathAgreesWithMpfr) {
  DoubleReference mpfr;
  int index = 0;
  for (const Argument& a : sample()) {
    // Every seventh argument: the exact path is slow.
    if (index++ % 7 != 0) continue;
    for (const trig::Function f : kFunctions) {
      const double want = f == trig::Function::sine ? mpfr.sin(a.x) : mpfr.cos(a.x);
      const double got = trig::exact(f, a.x);
      ASSERT_TRUE(same_bits(got, want)) << name(f) << " of " << a.kind << " x=" << std::hexfloat << a.x << ": " << got
                                        << ", want " << want;
    }
  }
}

TEST(Trig, SpecialArguments) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(same_bits(symulacje::sine(0.0), 0.0));
  EXPECT_TRUE(same_bits(symulacje::sine(-0.0), -0.0));
  EXPECT_EQ(symulacje::cosine(-0.0), 1.0);
  for (const double x : {inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(symulacje::sine(x))) << x;
    EXPECT_TRUE(std::isnan(symulacje::cosine(x))) << x;
  }
}

TEST(Trig, RoundToDoubleRoundsHalfToEvenDownToSubnormals) {
  struct Case {
    u128 mantissa;
    bool sticky;
    int exponent;
    double expected;
  };
  const u128 one = 1;
  // clang-format off
  const Case cases[] = {
      {(one << 53) + 1,          false, -53,   1.0},                         // a tie, to the even below
      {(one << 53) + 3,          false, -53,   1.0 + 0x1p-51},               // a tie, to the even above
      {(one << 53) + 1,          true,  -53,   1.0 + 0x1p-52},               // just past a tie
      {(one << 54) + 1,          false, -54,   1.0},                         // below a tie
      {(one << 54) - 1,          false, -54,   1.0},                         // rounds up into the next binade
      {(one << 100) + (one << 47), false, -100, 1.0},                        // a tie far down a long mantissa
      {(one << 100) + (one << 47), true, -100, 1.0 + 0x1p-52},
      {1,                        false, -1075, 0.0},                         // half the smallest subnormal: even is 0
      {1,                        true,  -1075, 0x1p-1074},
      {3,                        false, -1076, 0x1p-1074},
      {(one << 53) - 1,          false, -1075, 0x1p-1022},                   // the largest subnormal rounds up to normal
      {5,                        false, -1075, 0x1p-1073},                   // 2.5 units: the even 2
      {1,                        false, 1024,  std::numeric_limits<double>::infinity()},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_TRUE(same_bits(trig::round_to_double(c.mantissa, c.sticky, c.exponent, false), c.expected))
        << std::hexfloat << c.expected;
    EXPECT_TRUE(same_bits(trig::round_to_double(c.mantissa, c.sticky, c.exponent, true), -c.expected));
  }
}

}  // namespace
