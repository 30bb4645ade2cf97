/*
 * Draws through a Painter and inspects the Framebuffer beneath it, both its pixel colours and its
 * record of drawn texts. The fixture resets the painter before each test, and lit turns the
 * surface into a set of points, so shapes can be compared exactly or by their pixel count. The
 * later tests follow text ownership: a pixel lit by a text carries that text's number, and drawing
 * over it takes the pixel away. Extra surfaces are used where a shape must be seen on its own.
 */
#include "core/painter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "core/font8x8.hpp"

namespace symulacje {
namespace {

using Points = std::set<std::pair<int, int>>;

// Colour 0 counts as unlit, so anything drawn in it is missing from the set.
Points lit(const Framebuffer& fb) {
  Points p;
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x)
      if (fb.at(x, y) != 0) p.insert({x, y});
  return p;
}

struct Surface : ::testing::Test {
  // Declared before the painter, which is constructed from it.
  Framebuffer fb;
  Painter paint{fb};
  void SetUp() override { paint.reset(); }
};

TEST_F(Surface, FreshStateDrawsInWhiteThinAndFillsSolidWhite) {
  paint.line(10, 10, 12, 10);
  EXPECT_EQ(lit(fb), (Points{{10, 10}, {11, 10}, {12, 10}}));
  EXPECT_EQ(fb.at(11, 10), 15);
  // Both corners belong to a bar, so equal corners still fill one pixel.
  paint.bar(0, 0, 0, 0);
  EXPECT_EQ(fb.at(0, 0), 15);
}

// At 45 degrees the line has one point per column, five in all, with (3,7) in the middle. The
// reverse line goes on a second surface, since on the same one it would hide any difference.
TEST_F(Surface, LineDrawsBothEndPointsInEitherDirection) {
  paint.line(5, 9, 1, 5);
  const Points p = lit(fb);
  EXPECT_EQ(p.size(), 5u);
  EXPECT_TRUE(p.count({5, 9}) && p.count({1, 5}) && p.count({3, 7}));
  Framebuffer other;
  Painter o(other);
  o.reset();
  o.line(1, 5, 5, 9);
  EXPECT_EQ(lit(other), p);
}

TEST_F(Surface, ThickHorizontalAndVerticalLinesAreExactlyThreePixelsAcross) {
  paint.set_colour(14);
  paint.set_line_style(0, 1, 3);
  // The end at x 640 is one past the last column, so this also checks clipping. Thickness 3 puts
  // one row on each side of 460.
  paint.line(0, 460, 640, 460);
  for (int x : {0, 320, 639}) {
    EXPECT_EQ(fb.at(x, 458), 0);
    EXPECT_EQ(fb.at(x, 459), 14);
    EXPECT_EQ(fb.at(x, 460), 14);
    EXPECT_EQ(fb.at(x, 461), 14);
    EXPECT_EQ(fb.at(x, 462), 0);
  }
  paint.line(40, 0, 40, 480);
  EXPECT_EQ(fb.at(38, 100), 0);
  EXPECT_EQ(fb.at(39, 100), 14);
  EXPECT_EQ(fb.at(41, 100), 14);
  EXPECT_EQ(fb.at(42, 100), 0);
  // The two bands cross in a 3 by 3 square that both products count, hence the 9 taken off: 1920 +
  // 1440 - 9 is 3351.
  EXPECT_EQ(lit(fb).size(), 3u * 640 + 3u * 480 - 9);
  paint.set_line_style(0, 1, 1);
  Framebuffer thin;
  Painter t(thin);
  t.reset();
  t.line(20, 455, 20, 465);
  EXPECT_EQ(lit(thin).size(), 11u);
}

TEST_F(Surface, BarFillsItsEdgesAndNothingOutside) {
  paint.set_fill_style(1, 3);
  paint.bar(40, 375, 90, 460);
  const Points p = lit(fb);
  // Inclusive edges give 90 - 40 + 1 = 51 columns and 460 - 375 + 1 = 86 rows.
  EXPECT_EQ(p.size(), 51u * 86u);
  EXPECT_TRUE(p.count({40, 375}) && p.count({90, 460}));
  EXPECT_EQ(fb.at(65, 400), 3);
  EXPECT_FALSE(p.count({39, 400}) || p.count({91, 400}) || p.count({65, 374}) || p.count({65, 461}));
}

TEST_F(Surface, ShapesPartlyOffTheSurfaceShowTheirVisiblePart) {
  paint.set_fill_style(1, 2);
  paint.bar(-10, -10, 2, 1);
  // Of the columns -10 to 2 only 0 to 2 are visible, and of the rows -10 to 1 only 0 and 1. The
  // next bar adds columns 630 to 639 and rows 470 to 479.
  EXPECT_EQ(lit(fb).size(), 3u * 2u);
  paint.bar(630, 470, 32767, 32767);
  EXPECT_EQ(fb.at(639, 479), 2);
  EXPECT_EQ(lit(fb).size(), 6u + 10u * 10u);
}

// The distance from lo to hi is 65535, which a 16-bit integer can't hold, so the clipping has to
// work in something wider.
TEST_F(Surface, CoordinatesAnywhereInThe16BitRangeAreClippedSilently) {
  constexpr std::int16_t lo = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t hi = std::numeric_limits<std::int16_t>::max();
  paint.set_line_style(0, 1, 3);
  paint.line(lo, lo, hi, hi);  // passes through the surface's diagonal
  paint.line(lo, 100, hi, 100);
  paint.line(700, 0, 700, 479);  // wholly off
  paint.circle(hi, hi, hi);
  paint.circle(lo, lo, 100);
  paint.put_pixel(-1, 0, 4);
  paint.put_pixel(640, 0, 4);
  paint.put_pixel(0, 480, 4);
  paint.text(lo, lo, "off");
  paint.text(636, 476, "AB");
  EXPECT_EQ(fb.at(0, 0), 15);
  EXPECT_EQ(fb.at(479, 479), 15);
  EXPECT_EQ(fb.at(320, 99), 15);
  // Only the three pixels placed off the surface use colour 4. Finding it in the last column would
  // mean that a coordinate had wrapped into a neighbouring row.
  for (int y = 0; y < 480; ++y) EXPECT_EQ(fb.at(639, y) == 4, false);
}

TEST_F(Surface, CircleIsSymmetricAndHasItsRadius) {
  paint.circle(320, 240, 30);
  const Points p = lit(fb);
  for (auto [x, y] : p) {
    // Mirrors each point about x 320 and about y 240, then swaps its two offsets from the centre;
    // together these cover the eight octants.
    EXPECT_TRUE(p.count({640 - x, y}) && p.count({x, 480 - y}) && p.count({320 + (y - 240), 240 + (x - 320)}));
    const int dx = x - 320, dy = y - 240;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 30.0, 0.75);
  }
  EXPECT_TRUE(p.count({350, 240}) && p.count({290, 240}) && p.count({320, 210}) && p.count({320, 270}));
  EXPECT_EQ(fb.at(320, 240), 0);
  Framebuffer dot;
  Painter d(dot);
  d.reset();
  // Radius zero is a valid circle of one pixel, its centre.
  d.circle(5, 5, 0);
  EXPECT_EQ(lit(dot), (Points{{5, 5}}));
}

// The colour given to put_pixel holds for that pixel only; the line after it is still white.
TEST_F(Surface, PutPixelKeepsTheDrawingColour) {
  paint.put_pixel(3, 4, 8);
  paint.line(0, 0, 0, 0);
  EXPECT_EQ(fb.at(3, 4), 8);
  EXPECT_EQ(fb.at(0, 0), 15);
}

TEST_F(Surface, TextIsDrawnFromItsTopLeftCornerInTheDrawingColourOverWhatIsThere) {
  paint.set_fill_style(1, 1);
  paint.bar(0, 0, 100, 20);
  paint.set_colour(15);
  paint.text(45, 5, "Z2");
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 16; ++column) {
      const Glyph8x8& g = glyph8x8(column < 8 ? 'Z' : '2');
      // The highest bit of a glyph row is its leftmost pixel. Where a bit is clear the bar's
      // colour 1 must remain, as graphics text paints no background.
      const bool on = g[static_cast<std::size_t>(row)] & (0x80 >> (column % 8));
      EXPECT_EQ(fb.at(45 + column, 5 + row), on ? 15 : 1) << column << "," << row;
    }
}

TEST_F(Surface, ClearForgetsPixelsAndTextsAndACopyKeepsItsOwn) {
  paint.set_fill_style(1, 4);
  paint.bar(0, 0, 639, 479);
  paint.text(10, 10, "A");
  const auto held = [](const Framebuffer& f) {
    int pixels = 0;
    for (int y = 10; y < 18; ++y)
      for (int x = 10; x < 18; ++x) pixels += f.text_at(x, y) != Framebuffer::kNoText;
    return pixels;
  };
  const int text_pixels = held(fb);
  ASSERT_GT(text_pixels, 0);
  // Copied before the clear, so the later checks show that pixels, text numbers and the text list
  // are not shared between surfaces.
  const Framebuffer copy = fb;
  fb.clear();
  EXPECT_EQ(lit(fb), Points{});
  EXPECT_EQ(held(fb), 0);
  EXPECT_TRUE(fb.texts().empty());
  EXPECT_EQ(copy.at(639, 479), 4);
  EXPECT_EQ(held(copy), text_pixels);
  EXPECT_EQ(copy.texts().size(), 1u);
  fb.clear(9);
  EXPECT_EQ(fb.at(0, 0), 9);
  EXPECT_EQ(fb.at(639, 479), 9);
}

TEST_F(Surface, TextCellsFillTheirWholeCellInTheCellColours) {
  // Cells are 8 by 16 pixels, so column 1, row 2 covers (8,32) to (15,47). In 0x1E the high digit
  // 1 is the background and the low digit 14 the character's colour; a blank shows only the
  // background.
  paint.text_cell(1, 2, Cell{' ', 0x1E});
  EXPECT_EQ(lit(fb).size(), 8u * 16u);
  EXPECT_EQ(fb.at(8, 32), 1);
  EXPECT_EQ(fb.at(15, 47), 1);
}

// The pixels of a surface that a text holds.
int pixels_held(const Framebuffer& fb, std::uint16_t number) {
  int held = 0;
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    for (int x = 0; x < Framebuffer::kWidth; ++x) held += fb.text_at(x, y) == number;
  return held;
}

TEST_F(Surface, TextIsKeptBesideThePixelsItLitUntilDrawingTakesThemOver) {
  paint.set_fill_style(1, 1);
  paint.bar(40, 375, 90, 460);
  paint.set_colour(15);
  paint.text(45, 380, "Z2");
  paint.text(636, 100, "AB");  // B falls off the right edge
  paint.set_colour(14);
  paint.text(100, 100, "  ");  // nothing to see
  paint.text_cell(3, 1, Cell{'x', 0x17});
  paint.text_cell(4, 1, Cell{' ', 0x17});  // a blank cell is only its colour
  paint.text_cell(5, 1, Cell{'y', 0x11});  // so is a character in its background

  const auto& texts = fb.texts();
  // Six texts were drawn, but the blank cell and the one in its own background colour are not
  // recorded. Graphics blanks are recorded, though they can't count as whole.
  ASSERT_EQ(texts.size(), 4u);
  // A reference to the live record, not a copy, so the checks after the next bar see its losses.
  const SurfaceText& label = texts[0];
  EXPECT_EQ(label.source, TextSource::Graphics);
  EXPECT_EQ(label.x, 45);
  EXPECT_EQ(label.y, 380);
  EXPECT_EQ(label.text, "Z2");
  EXPECT_EQ(label.colour, 15);
  EXPECT_FALSE(label.background.has_value());
  EXPECT_TRUE(label.whole());
  // The strokes belong to the text; the bar between them does not.
  EXPECT_EQ(label.pixels, pixels_held(fb, 1));
  EXPECT_EQ(fb.text_at(46, 380), 1);  // the top stroke of the Z
  EXPECT_EQ(fb.text_at(46, 382), Framebuffer::kNoText);
  EXPECT_FALSE(texts[1].whole());
  EXPECT_TRUE(texts[1].clipped);
  EXPECT_FALSE(texts[2].whole()) << "blanks light no pixel";
  const SurfaceText& cell = texts[3];
  EXPECT_EQ(cell.source, TextSource::Console);
  EXPECT_EQ(cell.text, "x");
  EXPECT_EQ((std::pair{cell.column(), cell.row()}), (std::pair{3, 1}));
  EXPECT_EQ(cell.colour, 7);
  EXPECT_EQ(cell.background, std::optional<std::uint8_t>{1});
  EXPECT_EQ(cell.pixels, 8 * 16) << "a console cell is opaque: its background is part of it";
  EXPECT_TRUE(cell.whole());

  // The next bar of the row covers the second character.
  paint.set_fill_style(1, 2);
  // The text starts at 45 and a character is 8 wide, so a bar from 53 covers the 2 and spares the
  // Z. The count in kept falls to what is still held.
  paint.bar(53, 375, 90, 460);
  EXPECT_FALSE(label.whole());
  EXPECT_EQ(label.kept, pixels_held(fb, 1));
  EXPECT_GT(label.kept, 0);
  // One pixel drawn over a cell breaks it too, even in the cell's colour.
  paint.put_pixel(24, 16, 7);
  EXPECT_FALSE(fb.texts()[3].whole());

  paint.reset();
  EXPECT_TRUE(fb.texts().empty());
  EXPECT_EQ(fb.text_at(46, 380), Framebuffer::kNoText);
}

TEST_F(Surface, TextsDrawnOverAndOverAreForgottenOnceCovered) {
  // More texts than there are text numbers, each over the one before: the
  // covered ones make room, and the last is still whole.
  paint.text(10, 10, "first");
  // Where the strokes of 1 and 7 differ, pixels stay with the earlier text until a later round
  // draws over them. The last index, 69999, is odd, so Z7 ends on top.
  for (int i = 0; i < 70000; ++i) paint.text(200, 200, i % 2 == 0 ? "Z1" : "Z7");
  const auto& texts = fb.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_LT(texts.size(), 65535u);
  EXPECT_EQ(texts.front().text, "first");
  EXPECT_TRUE(texts.front().whole());
  EXPECT_EQ(texts.back().text, "Z7");
  EXPECT_TRUE(texts.back().whole());
  // The first text is never drawn over and must still answer to number 1 after others have been
  // forgotten.
  EXPECT_EQ(pixels_held(fb, 1), texts.front().pixels);
  ASSERT_NE(fb.text_at(201, 200), Framebuffer::kNoText);  // the top stroke of the Z
  // Text numbers start at 1, so the list index is one less. Forgetting texts has to keep the
  // numbers in the pixels in step with the list.
  EXPECT_EQ(texts[fb.text_at(201, 200) - 1u].text, "Z7");
}

}  // namespace
}  // namespace symulacje
