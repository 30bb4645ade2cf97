// The two ways sine and cosine are worked out. The fast one carries 128 bits
// and knows how far off it may be; where that leaves the rounding open, the
// exact one adds bits until it is settled. Tests reach both through here.
#pragma once

#include <optional>

namespace symulacje::trig {

using u128 = unsigned __int128;

enum class Function { sine, cosine };

// +-mantissa * 2^exponent, within error * 2^exponent of the true value.
struct Approximation {
  u128 mantissa = 0;
  int exponent = 0;
  u128 error = 0;
  bool negative = false;
};

// The 128-bit approximation, or nothing where the argument lies so close to
// a multiple of pi/2 that 128 bits of the remainder are not to be had. For
// finite arguments of magnitude 2^-27 or more.
std::optional<Approximation> approximate(Function f, double x);

// The double nearest every value within the approximation's error (widened
// by extra_error units), or nothing where they round apart.
std::optional<double> round_if_settled(const Approximation& a, u128 extra_error = 0);

// The exact path: more bits until the rounding is settled. For finite
// arguments of any size.
double exact(Function f, double x);

// mantissa * 2^exponent rounded to the nearest double (ties to even),
// subnormals and all; `sticky` says that nonzero bits follow the mantissa.
double round_to_double(u128 mantissa, bool sticky, int exponent, bool negative);

}  // namespace symulacje::trig
