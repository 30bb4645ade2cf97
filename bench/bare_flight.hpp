// orbita's flight with nothing around it: the same passes in the same
// precisions, no pixel, no keyboard, no screen.
#pragma once

#include <cstdint>

namespace symulacje::bench {

// The nine replies of the dialogue, stored as the program stores them.
struct FlightSetup {
  float x, y, m;                 // planet
  float xs, ys, kat, ms, vs, k;  // ship and step
};

struct FlightEnd {
  std::int64_t passes = 0;
  // The last point plotted, i.e. where the last pass started.
  float last_xs = 0, last_ys = 0;
};

// Runs the flight until a pass starts within 30 pixels of the planet, or
// `limit` passes.
FlightEnd bare_flight(const FlightSetup& setup, std::int64_t limit);

}  // namespace symulacje::bench
