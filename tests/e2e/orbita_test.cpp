#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.hpp"

namespace {

using symulacje::testing::Image;
using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using symulacje::testing::trimmed;

constexpr std::uint8_t kTrajectory = 8;
constexpr std::uint8_t kPlanet = 15;

// The replies of one run, in the order the program asks for them.
struct Flight {
  std::string x, y, m;                // planet
  std::string xs, ys, kat, ms, v, k;  // ship and step

  std::string input() const {
    return x + "\n" + y + "\n" + m + "\n" + xs + "\n" + ys + "\n" + kat + "\n" + ms + "\n" + v + "\n" + k + "\n";
  }
};

// Two keys: one for the picture, one for the text screen.
constexpr const char* kTwoKeys = "ab";

const Flight kStraightFall{"320", "240", "1000000", "420", "240", "0", "1", "0", "1"};

using Point = std::pair<int, int>;

std::set<Point> pixels_of(const Image& image, std::uint8_t colour) {
  std::set<Point> points;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) == colour) points.insert({x, y});
  return points;
}

std::set<int> columns_on_row(const Image& image, int row, std::uint8_t colour) {
  std::set<int> columns;
  for (int x = 0; x < image.width; ++x)
    if (image.at(x, row) == colour) columns.insert(x);
  return columns;
}

// The run reached its first key wait with the picture and ended normally:
// the text screen before the surface opened, the picture, the text screen
// again, the exit.
void expect_plain_end(const RunResult& r) {
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.snapshot_count(), 4) << r.out;
  ASSERT_TRUE(r.is_graphics(2));
  ASSERT_FALSE(r.is_graphics(3));
}

bool blank(const std::vector<std::string>& rows) {
  for (const auto& row : rows)
    if (!trimmed(row).empty()) return false;
  return rows.size() == 25;
}

TEST(Orbita, StraightFallPlotsSixteenPassesOnRow240) {
  // Every reply on its own line, or all on one line: the same flight.
  struct Case {
    const char* name;
    std::string input;
    std::string transcript;
  };
  const Case cases[] = {
      {"one reply a line", kStraightFall.input() + kTwoKeys,
       "Parametry planety\nx= 320\ny= 240\nmasa= 1000000\n\nParametry statku\nx= 420\ny= 240\nkat= 0\nmasa= 1\n"
       "v= 0\n\nkrok symulacji= 1\n"},
      {"all replies on one line", std::string("320 240 1000000 420 240 0 1 0 1\n") + kTwoKeys,
       "Parametry planety\nx= 320 240 1000000 420 240 0 1 0 1\ny= masa= \nParametry statku\nx= y= kat= masa= v= \n"
       "krok symulacji= "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program("orbita", c.input);
    expect_plain_end(r);
    EXPECT_EQ(r.out, c.transcript);
    // The screen was cleared before the surface opened, and the dialogue
    // written on the surface is gone when the text mode returns.
    EXPECT_TRUE(blank(r.rows(1)));
    EXPECT_TRUE(blank(r.rows(3)));

    const Image image = r.image(2);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    // 16 passes; the first two plot the same column since the ship starts at
    // rest, and the 17th position, inside the circle, is never drawn.
    const std::set<int> fall = {420, 420, 419, 418, 416, 413, 410, 407, 402, 397, 391, 384, 375, 365, 354, 339};
    EXPECT_EQ(columns_on_row(image, 240, kTrajectory), fall);
    EXPECT_EQ(columns_on_row(image, 240, kPlanet), (std::set<int>{290, 350}));
    // Nothing but the fall, the circle and black anywhere: no text of the
    // dialogue is left on the surface.
    std::size_t others = 0;
    for (const std::uint8_t pixel : image.pixels) others += pixel != 0 && pixel != kTrajectory && pixel != kPlanet;
    EXPECT_EQ(others, 0u);
    EXPECT_EQ(pixels_of(image, kTrajectory).size(), fall.size());
    const auto planet = pixels_of(image, kPlanet);
    EXPECT_GT(planet.size(), 100u);
    for (const auto& [x, y] : planet) {
      const double d = std::hypot(x - 320, y - 240);
      EXPECT_TRUE(d > 29 && d < 31) << x << "," << y;
    }
  }
}

TEST(Orbita, NegativeStepRunsTheMotionBackwards) {
  // Gravity pulls the same way whichever way time runs: the fall is the same.
  Flight fall = kStraightFall;
  fall.k = "-1";
  const RunResult backwards_fall = run_program("orbita", fall.input() + kTwoKeys);
  expect_plain_end(backwards_fall);
  EXPECT_EQ(backwards_fall.image(2).pixels, run_program("orbita", kStraightFall.input() + kTwoKeys).image(2).pixels);

  // A ship launched to the right flies left, towards a planet there.
  const Flight coast{"200", "100", "0", "300", "100", "0", "1", "1", "-1"};
  const RunResult r = run_program("orbita", coast.input() + kTwoKeys);
  expect_plain_end(r);
  std::set<Point> expected;
  for (int x = 230; x <= 300; ++x) expected.insert({x, 100});
  EXPECT_EQ(pixels_of(r.image(2), kTrajectory), expected);
}

TEST(Orbita, StartWithinThirtyPixelsMakesOnePass) {
  struct Case {
    const char* name;
    Flight flight;
    std::optional<Point> pixel;   // the one pixel plotted, if on the screen
    std::optional<Point> centre;  // where the planet's circle is drawn, if on the screen
  };
  const Case cases[] = {
      {"inside the circle, moving",
       {"320", "240", "1000", "330", "250", "45", "1", "5", "1"},
       Point{330, 250},
       Point{320, 240}},
      // The pixel lands on the circle's own pixel and overwrites it.
      {"exactly 30 to the right",
       {"320", "240", "1000", "350", "240", "0", "1", "0", "1"},
       Point{350, 240},
       Point{320, 240}},
      {"exactly 30 on a diagonal",
       {"320", "240", "1000", "338", "264", "0", "1", "3", "1"},
       Point{338, 264},
       Point{320, 240}},
      {"fractions truncated",
       {"320", "240", "1000", "300.7", "230.2", "0", "1", "0", "1"},
       Point{300, 230},
       Point{320, 240}},
      // Distance 0 divides by zero; the pass still ends the flight.
      {"on the centre", {"320", "240", "1000", "320", "240", "0", "1", "0", "1"}, Point{320, 240}, Point{320, 240}},
      {"ship mass 0", {"320", "240", "1000", "310", "240", "0", "0", "2", "1"}, Point{310, 240}, Point{320, 240}},
      // Coordinates beyond 16 bits keep their low 16 bits: both wrap alike.
      {"past 65535", {"65640", "240", "1000", "65636.5", "240", "0", "1", "0", "1"}, Point{100, 240}, Point{104, 240}},
      {"below -65535",
       {"-65430", "240", "1000", "-65436.7", "240", "0", "1", "0", "1"},
       Point{100, 240},
       Point{106, 240}},
      {"32868 wraps to -32668, off the screen",
       {"32870", "240", "1000", "32868", "240", "0", "1", "0", "1"},
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program("orbita", c.flight.input() + kTwoKeys);
    expect_plain_end(r);
    const Image image = r.image(2);
    std::set<Point> expected;
    if (c.pixel) expected.insert(*c.pixel);
    EXPECT_EQ(pixels_of(image, kTrajectory), expected);
    if (c.centre) {
      const auto [cx, cy] = *c.centre;
      for (const Point& p : {Point{cx - 30, cy}, Point{cx, cy - 30}, Point{cx, cy + 30}, Point{cx + 30, cy}})
        EXPECT_EQ(image.at(p.first, p.second), c.pixel == p ? kTrajectory : kPlanet) << p.first << "," << p.second;
    } else {
      EXPECT_TRUE(pixels_of(image, kPlanet).empty());
    }
  }
}

TEST(Orbita, NinetyAndOneEightyDegreesDriftSlightly) {
  // Planets without mass far away: straight flights, ended by contact off the screen.
  {
    SCOPED_TRACE("kat 90: up the screen, drifting right");
    const Flight up{"100", "-2000", "0", "100.999", "400", "90", "1", "1", "1"};
    const RunResult r = run_program("orbita", up.input() + kTwoKeys);
    expect_plain_end(r);
    // cos(1.57) = 0.000796 moves the ship over the column edge by the third pass.
    std::set<Point> expected = {{100, 400}, {100, 399}};
    for (int y = 0; y <= 398; ++y) expected.insert({101, y});
    EXPECT_EQ(pixels_of(r.image(2), kTrajectory), expected);
  }
  {
    SCOPED_TRACE("kat 180: left, drifting up");
    const Flight left{"-2000", "200", "0", "600", "200.001", "180", "1", "1", "1"};
    const RunResult r = run_program("orbita", left.input() + kTwoKeys);
    expect_plain_end(r);
    // sin(3.14) = 0.00159 lifts the ship to row 199 in the first pass.
    std::set<Point> expected = {{600, 200}};
    for (int x = 0; x <= 599; ++x) expected.insert({x, 199});
    EXPECT_EQ(pixels_of(r.image(2), kTrajectory), expected);
  }
}

TEST(Orbita, PointsOffTheScreenAreIntegratedButNotSeen) {
  // From x = -100 to contact at x = 670, one pixel a pass, on y = -0.5,
  // which truncates toward zero onto row 0; the planet is wholly off the screen.
  const Flight across{"700", "-0.5", "0", "-100", "-0.5", "0", "1", "1", "1"};
  const RunResult r = run_program("orbita", across.input() + kTwoKeys);
  expect_plain_end(r);
  const Image image = r.image(2);
  std::set<Point> expected;
  for (int x = 0; x < 640; ++x) expected.insert({x, 0});
  EXPECT_EQ(pixels_of(image, kTrajectory), expected);
  EXPECT_TRUE(pixels_of(image, kPlanet).empty());
}

TEST(Orbita, ShipMassZeroEndsTheFlightOnceItsValuesAreNotNumbers) {
  // 0/0 for the acceleration: the next position is still finite and drawn,
  // the one after is not a number, is not drawn, and its distance ends the loop.
  const Flight massless{"320", "240", "1000000", "420", "240", "0", "0", "1", "1"};
  const RunResult r = run_program("orbita", massless.input() + kTwoKeys);
  expect_plain_end(r);
  EXPECT_EQ(pixels_of(r.image(2), kTrajectory), (std::set<Point>{{420, 240}, {421, 240}}));
}

TEST(Orbita, NonNumberReplyLeavesEveryLaterValueAtZero) {
  const std::string rest = "\nParametry statku\nx= y= kat= masa= v= \nkrok symulacji= ";
  struct Case {
    const char* name;
    std::string input;
    std::string transcript;
    Point centre;
  };
  const Case cases[] = {
      // The ship on the planet's centre at (0, 0): one pass at distance 0.
      {"letters for the planet's x",
       std::string("abc\n") + kTwoKeys,
       "Parametry planety\nx= abc\ny= masa= " + rest,
       {0, 0}},
      {"no input at all", "", "Parametry planety\nx= y= masa= " + rest, {0, 0}},
      // Ship mass 0 far from the planet: the velocity becomes 0/0, the step 0
      // keeps the ship at (0, 0) for one more pass, then its position is not a
      // number and the loop ends.
      {"letters for the ship's x",
       std::string("320\n240\n1000000\nxyz\n") + kTwoKeys,
       "Parametry planety\nx= 320\ny= 240\nmasa= 1000000\n\nParametry statku\nx= xyz\ny= kat= masa= v= \n"
       "krok symulacji= ",
       {320, 240}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program("orbita", c.input);
    expect_plain_end(r);
    EXPECT_EQ(r.out, c.transcript);
    const Image image = r.image(2);
    EXPECT_EQ(pixels_of(image, kTrajectory), (std::set<Point>{{0, 0}}));
    EXPECT_EQ(image.at(c.centre.first + 30, c.centre.second), kPlanet);
    EXPECT_EQ(image.at(c.centre.first, c.centre.second + 30), kPlanet);
  }
}

// A flight that never ends by itself stops at the keyboard check after its
// 65,536th pass: the snapshots are the text screen, the picture when the
// flight stopped, the picture at the first key wait, the text screen, the exit.
void expect_stopped_flight(const RunResult& r) {
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.snapshot_count(), 5);
  ASSERT_TRUE(r.is_graphics(2));
  ASSERT_TRUE(r.is_graphics(3));
  EXPECT_EQ(r.image(2).pixels, r.image(3).pixels);
}

TEST(Orbita, OrbitThatNeverClosesIsEndedByTheEndOfInput) {
  // Close to a circular orbit of radius 100; explicit Euler spirals outwards.
  const Flight orbit{"320", "240", "1000000", "420", "240", "90", "1", "7.746", "0.01"};
  const RunResult r = run_program("orbita", orbit.input());
  expect_stopped_flight(r);
  const Image image = r.image(3);
  const auto ring = pixels_of(image, kTrajectory);
  EXPECT_EQ(image.at(420, 240), kTrajectory);
  bool left = false, right = false, above = false, below = false;
  for (const auto& [x, y] : ring) {
    const double d = std::hypot(x - 320, y - 240);
    EXPECT_TRUE(d > 95 && d < 130) << x << "," << y;
    left = left || (y == 240 && x < 320);
    right = right || (y == 240 && x > 320);
    above = above || (x == 320 && y < 240);
    below = below || (x == 320 && y > 240);
  }
  EXPECT_TRUE(left && right && above && below);

  // The check comes at a fixed pass: a key typed ahead stops the flight at
  // the same place, and so does the end of input in another run.
  const RunResult keyed = run_program("orbita", orbit.input() + "x");
  expect_stopped_flight(keyed);
  EXPECT_EQ(keyed.image(3).pixels, image.pixels);
  EXPECT_EQ(run_program("orbita", orbit.input()).image(3).pixels, image.pixels);
}

TEST(Orbita, LongSpiralKeepsEveryValueInItsStoredPrecision) {
  // Explicit Euler with a coarse step spirals outwards; after 65,536 passes
  // the outer arms carry the rounding of every pass. These points were
  // checked against an emulation in exact rational arithmetic rounded to
  // the extended, double and single precisions as stated for each value;
  // pi as a single 3.14, or the root's argument rounded to single, puts the
  // outer arms a pixel off.
  const Flight spiral{"320", "240", "1000000", "420", "240", "90", "1", "7", "1"};
  const RunResult r = run_program("orbita", spiral.input());
  expect_stopped_flight(r);
  const auto trajectory = pixels_of(r.image(3), kTrajectory);
  EXPECT_EQ(trajectory.size(), 997u);
  std::set<Point> band;
  for (const auto& p : trajectory)
    if (p.second >= 236 && p.second <= 244) band.insert(p);
  const std::set<Point> expected = {{16, 239},  {38, 240},  {62, 241},  {64, 236},  {90, 240}, {122, 239},
                                    {159, 242}, {210, 239}, {420, 240}, {548, 237}, {549, 242}};
  EXPECT_EQ(band, expected);
}

TEST(Orbita, FlightIsCheckedAfterEvery65536thPassOnly) {
  // A massless planet and 1/128 of a pixel a pass, exact in single precision:
  // pass p plots x = -200 + (p - 1) / 128, so column 311 is the last of
  // pass 65,536 and column 312 the first of pass 65,537.
  const Flight slow_to_370{"400", "10", "0", "-200", "10", "0", "1", "0.0078125", "1"};
  const RunResult stopped = run_program("orbita", slow_to_370.input());
  expect_stopped_flight(stopped);
  std::set<Point> expected;
  for (int x = 0; x <= 311; ++x) expected.insert({x, 10});
  EXPECT_EQ(pixels_of(stopped.image(3), kTrajectory), expected);

  // Pass p plots x = p / 128: pass 65,536 alone reaches column 512, so the
  // picture shows that the check came after that pass, not before it.
  const Flight past_512{"600", "400", "0", "0.0078125", "100", "0", "1", "0.0078125", "1"};
  const RunResult at_512 = run_program("orbita", past_512.input());
  expect_stopped_flight(at_512);
  expected.clear();
  for (int x = 0; x <= 512; ++x) expected.insert({x, 100});
  EXPECT_EQ(pixels_of(at_512.image(3), kTrajectory), expected);

  // 60,161 passes to contact at x = 270: the end of input does not cut it.
  const Flight slow_to_270{"300", "10", "0", "-200", "10", "0", "1", "0.0078125", "1"};
  const RunResult whole = run_program("orbita", slow_to_270.input());
  expect_plain_end(whole);
  expected.clear();
  for (int x = 0; x <= 270; ++x) expected.insert({x, 10});
  EXPECT_EQ(pixels_of(whole.image(2), kTrajectory), expected);
}

TEST(Orbita, NothingMovesTheShipUntilTheInputEnds) {
  struct Case {
    const char* name;
    std::string input;
    Point pixel;
  };
  const Case cases[] = {
      {"step 0", Flight{"320", "240", "1000000", "100", "100", "0", "1", "5", "0"}.input(), {100, 100}},
      // Every value after the failed reply stays 0: the step too.
      {"letters for the speed", "320 240 1000000 100 100 0 1 abc\n", {100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program("orbita", c.input);
    expect_stopped_flight(r);
    EXPECT_EQ(pixels_of(r.image(3), kTrajectory), (std::set<Point>{c.pixel}));
  }
}

TEST(Orbita, NegativePlanetMassPushesTheShipAway) {
  // Slow enough that the ship stays within 16 bits until the flight is stopped.
  const Flight repelled{"320", "240", "-500", "360", "240", "0", "1", "0", "1"};
  const RunResult r = run_program("orbita", repelled.input());
  expect_stopped_flight(r);
  std::set<Point> expected;
  for (int x = 360; x < 640; ++x) expected.insert({x, 240});
  EXPECT_EQ(pixels_of(r.image(3), kTrajectory), expected);
}

}  // namespace
