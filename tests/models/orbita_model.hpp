// An independent model of orbita's flight: single-precision state, each
// expression in x87 extended precision, the root, sine and cosine of C's
// maths library in double precision, one plotted point a pass.
#pragma once

#include <set>
#include <string>
#include <utility>

namespace symulacje::models {

// The replies as typed, one a line.
struct OrbitaFlight {
  std::string x, y, m;                // planet
  std::string xs, ys, kat, ms, v, k;  // ship and step
  std::string input() const;
};

struct OrbitaOutcome {
  std::string transcript;
  std::set<std::pair<int, int>> pixels;  // the trajectory's points on the 640x480 screen
  std::pair<int, int> planet;            // the circle's centre, 16-bit screen point
  long passes = 0;
  bool stopped = false;  // still flying when the keyboard was looked at
};

// With nothing more to read, the flight stops at the keyboard check that
// follows its 65,536th pass.
constexpr long kPassesBeforeTheKeyboardCheck = 65536;

OrbitaOutcome fly_orbita(const OrbitaFlight& flight);

}  // namespace symulacje::models
