#include "models/orbita_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/differential.hpp"
#include "models/printed.hpp"
#include "support/program_run.hpp"

namespace symulacje::models {
namespace {

using symulacje::testing::Image;
using symulacje::testing::run_program;
using symulacje::testing::RunResult;

constexpr std::uint8_t kTrajectory = 8;
constexpr std::uint8_t kPlanet = 15;

std::string describe(const std::pair<int, int>& p) { return std::to_string(p.first) + "," + std::to_string(p.second); }

// Empty when orbita's transcript and trajectory are the model's. The
// planet's circle is masked: its pixels may be white wherever the
// trajectory did not cover them.
std::string disagreement(const OrbitaFlight& flight) {
  const OrbitaOutcome model = fly_orbita(flight);
  const RunResult r = run_program("orbita", flight.input());
  const std::string input = "input " + quoted(flight.input()) + " (" + std::to_string(model.passes) + " passes)\n";
  if (r.timed_out || r.exit_code != 0) return input + "exit status " + std::to_string(r.exit_code) + "\n" + r.err;
  if (r.out != model.transcript) return input + first_difference(model.transcript, r.out);
  // The text screen, the picture (when the flight stopped, and again at the
  // first key wait), the text screen, the exit.
  const int snapshots = model.stopped ? 5 : 4;
  if (r.snapshot_count() != snapshots || !r.is_graphics(2))
    return input + std::to_string(r.snapshot_count()) + " snapshots, the model expects " + std::to_string(snapshots);
  const Image image = r.image(2);
  std::set<std::pair<int, int>> trajectory;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t c = image.at(x, y);
      if (c == kTrajectory) trajectory.insert({x, y});
      const double d = std::hypot(x - model.planet.first, y - model.planet.second);
      if (c != 0 && c != kTrajectory && !(c == kPlanet && std::abs(d - 30) <= 1.5))
        return input + "colour " + std::to_string(c) + " at " + describe({x, y});
    }
  }
  if (trajectory != model.pixels) {
    for (const auto& p : model.pixels)
      if (!trajectory.contains(p)) return input + "the program does not plot " + describe(p);
    for (const auto& p : trajectory)
      if (!model.pixels.contains(p)) return input + "the program plots " + describe(p) + " the model does not";
  }
  return "";
}

std::string number(double v, int decimals) { return printed("%.*f", decimals, v); }

// Orbits and spirals about a planet on the screen (most run to the keyboard
// check at pass 65,536, some fall in), straight falls, slow flights exact in
// binary that pass the check's pass on a new pixel, and flights drawn wide.
OrbitaFlight random_flight(Draw& d) {
  OrbitaFlight f;
  const double kind = d.uniform(0, 1);
  if (kind < 0.15) {
    // A massless planet, and 1/128 of a pixel or a few a pass along an axis:
    // exact in single precision.
    const auto whole = [&](long long low, long long high) { return static_cast<double>(d.between(low, high)); };
    f.x = number(whole(300, 900), 0);
    f.y = number(whole(0, 479), 0);
    f.m = "0";
    f.xs = number(whole(-25600, 8000) / 128.0, 7);
    f.ys = number(whole(0, 479) + whole(0, 127) / 128.0, 7);
    f.kat = number(whole(0, 3) * 90, 0);
    f.ms = "1";
    f.v = number(whole(1, 3) / 128.0, 7);
    f.k = "1";
    return f;
  }
  const double px = d.uniform(150, 490), py = d.uniform(120, 360);
  f.x = number(px, static_cast<int>(d.between(0, 2)));
  f.y = number(py, static_cast<int>(d.between(0, 2)));
  if (kind < 0.75) {
    const double m = std::pow(10, d.uniform(4, 7));
    const double distance = d.uniform(kind < 0.6 ? 40 : 100, kind < 0.6 ? 220 : 400);
    const double angle = d.uniform(0, 2 * M_PI);
    f.m = d.chance(0.2)
              ? printed("%.3ge%d", m / std::pow(10, std::floor(std::log10(m))), static_cast<int>(std::log10(m)))
              : number(m, 0);
    f.xs = number(px + distance * std::cos(angle), static_cast<int>(d.between(0, 3)));
    f.ys = number(py - distance * std::sin(angle), static_cast<int>(d.between(0, 3)));
    const double circular = std::sqrt(m * 0.006 / distance);
    if (kind < 0.6) {
      // Roughly across the line to the planet, in either sense.
      f.kat = number(angle * 180 / M_PI + (d.chance(0.5) ? 90 : -90) + d.uniform(-20, 20), 2);
      f.v = number(circular * d.uniform(0.5, 1.3), 4);
    } else {
      f.kat = number(d.uniform(0, 360), 1);
      f.v = number(circular * d.uniform(0, 0.3), 4);
    }
    f.ms = d.chance(0.6) ? "1" : number(d.uniform(0.01, 500), 3);
    f.k = number(d.uniform(0.05, 1.5), static_cast<int>(d.between(1, 3)));
    return f;
  }
  f.m = number(d.uniform(-1e5, 1e8), 0);
  f.xs = number(d.uniform(-1000, 1640), 2);
  f.ys = number(d.uniform(-1000, 1480), 2);
  f.kat = number(d.uniform(-720, 720), 3);
  f.ms = number(d.uniform(0.001, 1000), 3);
  f.v = number(d.uniform(0, 20), 3);
  f.k = number(d.uniform(-2, 2), 3);
  return f;
}

TEST(OrbitaModel, RandomFlightsMatchTheModel) {
  for_each_case("orbita", model_count(200, 20), [](Draw& d) { return disagreement(random_flight(d)); });
}

}  // namespace
}  // namespace symulacje::models
