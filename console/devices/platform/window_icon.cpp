#include "devices/platform/window_icon.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace symulacje {
namespace {

// The shapes of packaging/symulacje.svg, in its order and its coordinates
// (a 64x64 view), each as a test of a pixel's centre.
struct RoundedRect {
  double x, y, width, height, radius;
  std::uint8_t colour;
  bool covers(double px, double py) const {
    if (px < x || px >= x + width || py < y || py >= y + height) return false;
    // In a corner's square, only what the corner's circle holds.
    const double cx = std::clamp(px, x + radius, x + width - radius);
    const double cy = std::clamp(py, y + radius, y + height - radius);
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius;
  }
};

// clang-format off
constexpr RoundedRect kScreen[] = {
    {2, 4, 60, 48, 5, 8},  // the case, dark grey
    {6, 8, 52, 40, 0, 1},  // the screen, blue
};
constexpr RoundedRect kAfterOrbit[] = {
    {49, 17, 4, 4, 0, 15},  // the ship, white
    {10, 34, 26, 4, 0, 10}, {36, 34, 12, 4, 0, 12},  // the chart's bars
    {10, 40, 18, 4, 0, 13}, {28, 40, 22, 4, 0, 7},
    {20, 52, 24, 4, 0, 8},  {12, 56, 40, 4, 2, 8},   // the stand
};
// clang-format on

// The orbit: an ellipse stroked 2 wide in yellow, dashed 2 on and 2 off
// along its length from its rightmost point, and the planet in light cyan.
constexpr double kOrbitX = 32, kOrbitY = 21, kOrbitRx = 20, kOrbitRy = 9, kStroke = 2, kDash = 2;
constexpr double kPlanetRadius = 5;
constexpr std::uint8_t kOrbitColour = 14, kPlanetColour = 11;

// The length along the ellipse from its rightmost point to the angle t of
// its parameter, on the way SVG draws it (towards growing y).
double arc_length(double t) {
  constexpr int kSteps = 256;
  double length = 0;
  for (int i = 0; i < kSteps; ++i) {
    const double u = t * (i + 0.5) / kSteps;
    length += std::hypot(kOrbitRx * std::sin(u), kOrbitRy * std::cos(u)) * t / kSteps;
  }
  return length;
}

bool on_orbit(double px, double py) {
  const double dx = px - kOrbitX, dy = py - kOrbitY;
  const auto inside = [&](double rx, double ry) { return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1; };
  const double half = kStroke / 2;
  if (!inside(kOrbitRx + half, kOrbitRy + half) || inside(kOrbitRx - half, kOrbitRy - half)) return false;
  double t = std::atan2(dy / kOrbitRy, dx / kOrbitRx);
  if (t < 0) t += 2 * std::numbers::pi;
  return std::fmod(arc_length(t), 2 * kDash) < kDash;
}

}  // namespace

WindowIcon window_icon() {
  WindowIcon icon{};
  for (int y = 0; y < WindowIcon::kSize; ++y)
    for (int x = 0; x < WindowIcon::kSize; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      std::uint8_t colour = WindowIcon::kClear;
      for (const RoundedRect& shape : kScreen)
        if (shape.covers(px, py)) colour = shape.colour;
      if (on_orbit(px, py)) colour = kOrbitColour;
      if (std::hypot(px - kOrbitX, py - kOrbitY) <= kPlanetRadius) colour = kPlanetColour;
      for (const RoundedRect& shape : kAfterOrbit)
        if (shape.covers(px, py)) colour = shape.colour;
      icon.colours[static_cast<std::size_t>(y * WindowIcon::kSize + x)] = colour;
    }
  return icon;
}

}  // namespace symulacje
