#include "bench/bare_flight.hpp"

#include <cmath>

namespace symulacje::bench {

// Every line below is the program's own expression: each evaluated with a
// 64-bit significand and rounded to single when stored, the root's argument
// and the angle rounded to double, the constants in the precision the
// program holds them in. Only the drawing and the keyboard are left out.
FlightEnd bare_flight(const FlightSetup& s, std::int64_t limit) {
  const long double pi = static_cast<long double>(3.14);
  const long double half_turn = static_cast<long double>(180.0f);
  const long double g = static_cast<long double>(0.006);
  const long double reach = static_cast<long double>(30.0f);

  const float x = s.x, y = s.y, m = s.m, ms = s.ms, k = s.k;
  float xs = s.xs, ys = s.ys;
  const double theta = static_cast<double>(s.kat * pi / half_turn);
  float vx = static_cast<float>(s.vs * static_cast<long double>(std::cos(theta)));
  float vy = static_cast<float>(s.vs * static_cast<long double>(std::sin(theta)));
  float r, f, a, si, co;

  FlightEnd end;
  do {
    end.last_xs = xs;
    end.last_ys = ys;
    ++end.passes;
    const long double dx = static_cast<long double>(x) - xs;
    const long double dy = static_cast<long double>(y) - ys;
    r = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    f = static_cast<float>(static_cast<long double>(m) * g * ms / (static_cast<long double>(r) * r));
    a = static_cast<float>(static_cast<long double>(f) / ms);
    si = static_cast<float>((static_cast<long double>(x) - xs) / r);
    co = static_cast<float>((static_cast<long double>(y) - ys) / r);
    xs = static_cast<float>(static_cast<long double>(xs) + static_cast<long double>(vx) * k);
    ys = static_cast<float>(static_cast<long double>(ys) - static_cast<long double>(vy) * k);
    vx = static_cast<float>(static_cast<long double>(vx) + static_cast<long double>(a) * k * si);
    vy = static_cast<float>(static_cast<long double>(vy) - static_cast<long double>(a) * k * co);
  } while (r > reach && end.passes < limit);
  return end;
}

}  // namespace symulacje::bench
