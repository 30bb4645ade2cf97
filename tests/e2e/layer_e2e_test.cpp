/*
 * Runs small programs from start to exit with chosen input and settings, then checks their output,
 * exit status and screen snapshots. Most tests go through probe(), which picks a scenario of
 * layer_probe through an environment variable; one settings test runs gielda itself. Snapshots are
 * numbered from 1, while the rows and columns inside them count from 0.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.hpp"

namespace {

using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using symulacje::testing::trimmed;

RunResult probe(const std::string& scenario, const std::string& input, symulacje::testing::Environment env = {}) {
  env.push_back({"LAYER_PROBE", scenario});
  return run_program("layer_probe", input, env);
}

// Drops the final character, taken to be the closing newline, then keeps what follows the last
// newline left. With a single line the search gives npos, and adding 1 wraps it to 0, so the whole
// line is returned.
std::string last_line(const std::string& out) {
  const auto body = out.substr(0, out.size() - 1);
  return body.substr(body.find_last_of('\n') + 1);
}

TEST(Streams, ReadsKeepTheOldRulesAndAFailureSticks) {
  struct Case {
    const char* input;
    // Integers keep their low 16 bits: 65538 gives 2 and -32769 gives 32767. 1e39 is held at the
    // largest float, and the word stops after four characters. Variables that no successful read
    // reached show -1 or ----.
    const char* report;
    // The result of one more read after the report: 9 when the second line is still readable, -1
    // after a failure or at the end of the input.
    const char* later;
  };
  // clang-format off
  const Case cases[] = {
      {"65538 1e39 abcdefgh 7\n9\n", "a=2 f=340282346638528859811704183484516925440.0 word=abcd b=7 ok=1 eof=0",
       "later=9"},
      {"-32769 -1e39 w -0\n", "a=32767 f=-340282346638528859811704183484516925440.0 word=w b=0 ok=1 eof=0",
       "later=-1"},
      {"x 1 2 3\n", "a=-1 f=-1.0 word=---- b=-1 ok=0 eof=0", "later=-1"},
      {"5 abc\n", "a=5 f=-1.0 word=---- b=-1 ok=0 eof=0", "later=-1"},
      {"5 2.5\n", "a=5 f=2.5 word=---- b=-1 ok=0 eof=1", "later=-1"},
      {"", "a=-1 f=-1.0 word=---- b=-1 ok=0 eof=1", "later=-1"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const RunResult r = probe("streams", c.input);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find(c.report), std::string::npos) << r.out;
    EXPECT_EQ(last_line(r.out), c.later);
  }
}

TEST(FormattedRead, ANonNumberStaysUnreadForTheNextRead) {
  struct Case {
    const char* input;
    // The three leading numbers are the results of the reads: 1 for a value stored, 0 for text
    // that does not match, -1 for the end of input. In "abc 5" the letters are never consumed, so
    // all three reads give 0 and the 5 is not reached.
    const char* report;
  };
  // clang-format off
  const Case cases[] = {
      {"12 -7 2.5\n", "1 1 1 a=12 b=-7 d=2.500"},
      {"12\n\n\n   -7\n1e999\n", "1 1 1 a=12 b=-7 d=179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.000"},
      {"abc 5\n", "0 0 0 a=-1 b=-1 d=-1.000"},
      {"7 x\n", "1 0 0 a=7 b=-1 d=-1.000"},
      {"7", "1 -1 -1 a=7 b=-1 d=-1.000"},
      {"", "-1 -1 -1 a=-1 b=-1 d=-1.000"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string out = probe("scanf", c.input).out;
    EXPECT_TRUE(out.ends_with(std::string(c.report) + "\n")) << out;
  }
}

TEST(Graphics, DrawingOnASurfaceNeverOpenedEndsTheRunWithTheGraphicsError) {
  const RunResult r = probe("graphics-error", "");
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, "before\r\nGraphics error: Graphics not initialized (use 'initgraph')\r\n\r\n");
  EXPECT_EQ(r.snapshot_count(), 1);  // the exit
  EXPECT_EQ(trimmed(r.rows(1)[1]), "Graphics error: Graphics not initialized (use 'initgraph')");
}

TEST(Graphics, ConsoleTextShowsOnTheSurfaceAndClrscrClearsIt) {
  const RunResult r = probe("graphics-text", "");
  ASSERT_EQ(r.exit_code, 0);
  // Before the surface opens, at the first key, after clrscr, back in text, at exit.
  ASSERT_EQ(r.snapshot_count(), 5);
  EXPECT_EQ(trimmed(r.rows(1)[0]), "text");
  ASSERT_TRUE(r.is_graphics(2));
  const auto shown = r.image(2);
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 80; ++x) lit += shown.at(x, y) != 0;
  EXPECT_GT(lit, 20);  // "Hi" from column 5 of row 1, in light grey
  // Character cells are 8 pixels wide, so column 5 starts at x = 32 and the pixels before it must
  // stay dark.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(shown.at(x, 5), 0) << x;
  const auto cleared = r.image(3);
  for (std::size_t i = 0; i < cleared.pixels.size(); ++i) ASSERT_EQ(cleared.pixels[i], 0);
  EXPECT_FALSE(r.is_graphics(4));
  EXPECT_EQ(trimmed(r.rows(4)[0]), "");
  // Clearing the surface does not take back what already went to standard output.
  EXPECT_EQ(r.out, "textHi");
}

TEST(Clock, ReadsTheFixedClockWhenSet) {
  // 4294967295 is 2^32 - 1, which reads as -1 in a signed 32-bit value; 70000 shows that the clock
  // is not cut to 16 bits.
  EXPECT_EQ(probe("clock", "", {{"SYMULACJE_CLOCK", "4294967295"}}).out, "-1\n");
  EXPECT_EQ(probe("clock", "", {{"SYMULACJE_CLOCK", "70000"}}).out, "70000\n");
  const long now = std::stol(probe("clock", "").out);
  EXPECT_GT(now, 1700000000L);
}

TEST(Colours, StandardOutputTakesTheClearedColourAndDirectTextItsOwn) {
  const RunResult r = probe("colours", "");
  const auto attrs = r.attributes(1);
  EXPECT_EQ(trimmed(r.rows(1)[0]), "green");
  EXPECT_EQ(attrs[0][0], 0x02);
  EXPECT_EQ(attrs[24][79], 0x02);
  EXPECT_EQ(trimmed(r.rows(1)[1]), "yellow on blue");
  // The high digit is the background (1, blue) and the low one the text colour (E, yellow). The
  // text fills columns 0 to 13, so column 14 is back to 0x02.
  EXPECT_EQ(attrs[1][0], 0x1E);
  EXPECT_EQ(attrs[1][14], 0x02);
}

TEST(Settings, AnInvalidSettingStopsTheRunBeforeAnythingShows) {
  for (const auto& env : std::vector<symulacje::testing::Environment>{
           {{"SYMULACJE_DEVICE", "printer"}}, {{"SYMULACJE_CLOCK", "soon"}}, {{"SYMULACJE_SNAPSHOTS", ""}}}) {
    const RunResult r = run_program("gielda", "A\n", env);
    EXPECT_EQ(r.exit_code, 2);
    // Empty output shows that the setting is refused before the first prompt; an empty snapshot
    // directory counts as invalid too.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// A setting outside ASCII is read as the bytes of its UTF-8: a directory
// named so, a clock that is no number (one whose low byte is a digit).
TEST(Settings, AValueOutsideAsciiIsTakenAsItsUtf8Bytes) {
  const std::filesystem::path directory = probe("clock", "").snapshots / "zdj\u0119cia";
  const RunResult named = probe("clock", "", {{"SYMULACJE_SNAPSHOTS", directory.string()}});
  EXPECT_EQ(named.exit_code, 0) << named.err;
  EXPECT_TRUE(std::filesystem::exists(directory / "001.txt"));

  // U+0131 cut to its low byte would be 0x31, the digit 1, and would pass as a valid clock.
  const RunResult clock = probe("clock", "", {{"SYMULACJE_CLOCK", "\u0131"}});
  EXPECT_EQ(clock.exit_code, 2);
  EXPECT_EQ(clock.out, "");
  EXPECT_NE(clock.err.find("not '\u0131'"), std::string::npos) << clock.err;
}

}  // namespace
