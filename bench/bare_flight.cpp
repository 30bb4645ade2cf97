#include "bench/bare_flight.hpp"

#include <cmath>

#include "core/extended_real.hpp"

namespace symulacje::bench {
namespace {

// Every line below is the program's own expression: each evaluated with a
// 64-bit significand and rounded to single when stored, the root's argument
// and the angle rounded to double, the constants in the precision the
// program holds them in. Only the drawing and the keyboard are left out.
template <class Real>
FlightEnd flight(const FlightSetup& s, std::int64_t limit) {
  const Real pi = static_cast<Real>(3.14);
  const Real half_turn = static_cast<Real>(180.0f);
  const Real g = static_cast<Real>(0.006);
  const Real reach = static_cast<Real>(30.0f);

  const float x = s.x, y = s.y, m = s.m, ms = s.ms, k = s.k;
  float xs = s.xs, ys = s.ys;
  const double theta = static_cast<double>(s.kat * pi / half_turn);
  float vx = static_cast<float>(s.vs * static_cast<Real>(std::cos(theta)));
  float vy = static_cast<float>(s.vs * static_cast<Real>(std::sin(theta)));
  float r, f, a, si, co;

  FlightEnd end;
  do {
    end.last_xs = xs;
    end.last_ys = ys;
    ++end.passes;
    const Real dx = static_cast<Real>(x) - xs;
    const Real dy = static_cast<Real>(y) - ys;
    r = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    f = static_cast<float>(static_cast<Real>(m) * g * ms / (static_cast<Real>(r) * r));
    a = static_cast<float>(static_cast<Real>(f) / ms);
    si = static_cast<float>((static_cast<Real>(x) - xs) / r);
    co = static_cast<float>((static_cast<Real>(y) - ys) / r);
    xs = static_cast<float>(static_cast<Real>(xs) + static_cast<Real>(vx) * k);
    ys = static_cast<float>(static_cast<Real>(ys) - static_cast<Real>(vy) * k);
    vx = static_cast<float>(static_cast<Real>(vx) + static_cast<Real>(a) * k * si);
    vy = static_cast<float>(static_cast<Real>(vy) - static_cast<Real>(a) * k * co);
  } while (r > reach && end.passes < limit);
  return end;
}

// Our own real, each operation tried on the layer's fast path first, as
// the operators do, and counted.
PathCounts* g_counts = nullptr;

class CountedReal {
 public:
  CountedReal(ExtendedReal v) : v_(v) {}  // NOLINT: converts implicitly, as the built-in reals do
  CountedReal(float v) : v_(v) {}         // NOLINT
  CountedReal(double v) : v_(v) {}        // NOLINT
  explicit operator float() const { return static_cast<float>(v_); }
  explicit operator double() const { return static_cast<double>(v_); }

  friend CountedReal operator+(CountedReal a, CountedReal b) {
    return counted(0, a, b, extended_paths::fast_sum, extended_paths::exact_sum);
  }
  friend CountedReal operator-(CountedReal a, CountedReal b) {
    return counted(1, a, b, extended_paths::fast_difference, extended_paths::exact_difference);
  }
  friend CountedReal operator*(CountedReal a, CountedReal b) {
    return counted(2, a, b, extended_paths::fast_product<>, extended_paths::exact_product);
  }
  friend CountedReal operator/(CountedReal a, CountedReal b) {
    return counted(3, a, b, extended_paths::fast_quotient<>, extended_paths::exact_quotient);
  }
  friend bool operator>(CountedReal a, CountedReal b) { return a.v_ > b.v_; }

 private:
  // The fast path's result where it decided (counted, and whether it is a
  // double), else the exact code's.
  template <class Fast, class Exact>
  static ExtendedReal counted(int operation, CountedReal a, CountedReal b, const Fast& fast, const Exact& exact) {
    ExtendedReal r;
    if (!fast(a.v_, b.v_, r)) {
      ++g_counts->exact[operation];
      return exact(a.v_, b.v_);
    }
    ++g_counts->fast[operation];
    if (r.low() == 0) ++g_counts->doubles[operation];
    return r;
  }
  ExtendedReal v_;
};

}  // namespace

FlightEnd bare_flight(const FlightSetup& setup, std::int64_t limit) { return flight<long double>(setup, limit); }

FlightEnd bare_flight_soft(const FlightSetup& setup, std::int64_t limit) { return flight<ExtendedReal>(setup, limit); }

FlightEnd bare_flight_counted(const FlightSetup& setup, std::int64_t limit, PathCounts& counts) {
  g_counts = &counts;
  const FlightEnd end = flight<CountedReal>(setup, limit);
  g_counts = nullptr;
  return end;
}

}  // namespace symulacje::bench
