// The reference for sine and cosine: MPFR, correctly rounded to double.
#pragma once

#include <mpfr.h>

#include <bit>
#include <cstdint>

namespace symulacje::testing {

// MPFR's numbers with the double's exponent range, subnormals included.
class DoubleReference {
 public:
  DoubleReference() {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_inits2(53, x_, s_, c_, static_cast<mpfr_ptr>(nullptr));
  }
  ~DoubleReference() { mpfr_clears(x_, s_, c_, static_cast<mpfr_ptr>(nullptr)); }
  DoubleReference(const DoubleReference&) = delete;
  DoubleReference& operator=(const DoubleReference&) = delete;

  double sin(double x) { return round(x, mpfr_sin); }
  double cos(double x) { return round(x, mpfr_cos); }

  // Both at once, faster, for results in the normal range (where there is
  // nothing to subnormalize).
  struct SinCos {
    double sin, cos;
  };
  SinCos sin_cos_normal(double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_sin_cos(s_, c_, x_, MPFR_RNDN);
    return {mpfr_get_d(s_, MPFR_RNDN), mpfr_get_d(c_, MPFR_RNDN)};
  }

 private:
  double round(double x, int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t)) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    const int ternary = f(s_, x_, MPFR_RNDN);
    mpfr_subnormalize(s_, ternary, MPFR_RNDN);
    return mpfr_get_d(s_, MPFR_RNDN);
  }

 private:
  mpfr_t x_, s_, c_;
};

// The argument orbita hands to sin and cos for a launch angle: kat * 3.14 /
// 180 with 3.14 held as a double and 180 as a single, each step rounded to
// the 64-bit significand, the result to double.
inline double orbita_theta(float kat) {
  mpfr_t a, b;
  mpfr_init2(a, 64);
  mpfr_init2(b, 64);
  mpfr_set_flt(a, kat, MPFR_RNDN);
  mpfr_set_d(b, 3.14, MPFR_RNDN);
  mpfr_mul(a, a, b, MPFR_RNDN);
  mpfr_set_flt(b, 180.0f, MPFR_RNDN);
  mpfr_div(a, a, b, MPFR_RNDN);
  const double theta = mpfr_get_d(a, MPFR_RNDN);
  mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
  return theta;
}

inline bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace symulacje::testing
