// orbita's flight with nothing around it: the same passes in the same
// precisions, no pixel, no keyboard, no screen; in the hardware's extended
// real, in ours, or in ours counting which way each operation went.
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
// The same in our own extended real.
FlightEnd bare_flight_soft(const FlightSetup& setup, std::int64_t limit);

// How a flight's sums, differences, products and quotients in our own real
// went: by a fast path, or by the exact code; and how many of the fast
// path's results are a double (low 0), the rest needing the low part.
struct PathCounts {
  std::int64_t fast[4] = {}, exact[4] = {};  // +, -, *, /
  std::int64_t doubles[4] = {};
};
FlightEnd bare_flight_counted(const FlightSetup& setup, std::int64_t limit, PathCounts& counts);

}  // namespace symulacje::bench
