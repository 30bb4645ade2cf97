/*
 * Steps a ship through a planet's gravity, collecting the on-screen pixels it visits, until it
 * comes within 30 of the planet or the pass limit stops it. Position and velocity are stored in
 * single precision between passes, so the rounding at each store shapes the rest of the path.
 */
#include "models/orbita_model.hpp"

#include <cmath>

#include "models/old_numbers.hpp"
#include "unit/trig_reference.hpp"

namespace symulacje::models {

std::string OrbitaFlight::input() const {
  return x + "\n" + y + "\n" + m + "\n" + xs + "\n" + ys + "\n" + kat + "\n" + ms + "\n" + v + "\n" + k + "\n";
}

OrbitaOutcome fly_orbita(const OrbitaFlight& flight) {
  OrbitaOutcome result;
  result.transcript = "Parametry planety\nx= " + flight.x + "\ny= " + flight.y + "\nmasa= " + flight.m +
                      "\n\nParametry statku\nx= " + flight.xs + "\ny= " + flight.ys + "\nkat= " + flight.kat +
                      "\nmasa= " + flight.ms + "\nv= " + flight.v + "\n\nkrok symulacji= " + flight.k + "\n";

  const float x = read_float(flight.x), y = read_float(flight.y), m = read_float(flight.m);
  float xs = read_float(flight.xs), ys = read_float(flight.ys);
  const float kat = read_float(flight.kat), ms = read_float(flight.ms), vs = read_float(flight.v);
  const float k = read_float(flight.k);
  result.planet = {trunc16(x), trunc16(y)};

  const long double pi = static_cast<long double>(3.14);
  const long double gravity = static_cast<long double>(0.006);
  // With 3.14 for pi, 90 degrees becomes 1.57, whose cosine is about 0.0008 rather than 0.
  const double theta = static_cast<double>(kat * pi / 180.0f);
  // The layer's sine and cosine are correctly rounded; MPFR's are too.
  symulacje::testing::DoubleReference correctly_rounded;
  float vx = static_cast<float>(vs * static_cast<long double>(correctly_rounded.cos(theta)));
  float vy = static_cast<float>(vs * static_cast<long double>(correctly_rounded.sin(theta)));

  float r = 0;
  do {
    if (result.passes == kPassesBeforeTheKeyboardCheck) {
      result.stopped = true;
      break;
    }
    ++result.passes;
    // Drawn before the move. Truncation brings -0.5 to pixel 0, and the 16-bit wrap brings 65546
    // back to 10.
    const int px = trunc16(xs), py = trunc16(ys);
    if (px >= 0 && px < 640 && py >= 0 && py < 480) result.pixels.insert({px, py});
    const long double dx = static_cast<long double>(x) - xs, dy = static_cast<long double>(y) - ys;
    r = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    const float f = static_cast<float>(m * gravity * ms / (static_cast<long double>(r) * r));
    const float a = static_cast<float>(static_cast<long double>(f) / ms);
    // Both shares of the pull use the position that gave r, so they must be taken before xs and ys
    // move.
    const float si = static_cast<float>((static_cast<long double>(x) - xs) / r);
    const float co = static_cast<float>((static_cast<long double>(y) - ys) / r);
    xs = static_cast<float>(xs + static_cast<long double>(vx) * k);
    // The position moves with the old velocity, before the pull changes it. Screen y grows
    // downward, hence the minus signs: a planet straight below gives co = 1, lowering vy and so
    // raising ys later.
    ys = static_cast<float>(ys - static_cast<long double>(vy) * k);
    vx = static_cast<float>(vx + static_cast<long double>(a) * k * si);
    vy = static_cast<float>(vy - static_cast<long double>(a) * k * co);
  } while (r > 30.0f);
  return result;
}

}  // namespace symulacje::models
