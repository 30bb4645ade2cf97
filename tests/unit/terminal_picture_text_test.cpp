// The graphics surface in character cells with its texts as characters:
// where each text goes, what the picture around it shows, and the colours
// of a half-block cell in each kind of terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/font8x8.hpp"
#include "core/painter.hpp"
#include "devices/sinks/terminal/cell_colours.hpp"
#include "devices/sinks/terminal/half_blocks.hpp"
#include "devices/sinks/terminal/picture_texts.hpp"

namespace symulacje {
namespace {

// A whole graphics text: every pixel it drew still shows it.
SurfaceText label(int x, int y, std::string text) {
  SurfaceText t{.source = TextSource::Graphics,
                .x = x,
                .y = y,
                .text = std::move(text),
                .colour = 15,
                .background = std::nullopt};
  t.pixels = t.kept = 10;
  return t;
}

TEST(PictureTexts, EachWholeTextGoesToItsNearestFreeCells) {
  SurfaceText covered = label(300, 100, "Z3");
  covered.kept = 9;
  SurfaceText clipped = label(636, 200, "AB");
  clipped.clipped = true;
  SurfaceText cell{.source = TextSource::Console, .x = 8 * 3, .y = 16 * 2, .text = "y", .colour = 7, .background = 0};
  cell.pixels = cell.kept = 128;

  struct Case {
    const char* what;
    std::vector<SurfaceText> texts;
    int columns, rows;
    std::vector<PlacedText> expected;
  };
  // On the 640x480 surface in 80x25 cells a column is 8 pixels and a row
  // 19.2; in 160x50 cells half that.
  // clang-format off
  const Case cases[] = {
      {"a bar label: the column of its first character's middle, the row of its middle",
       {label(45, 380, "Z2")}, 80, 25, {{0, 6, 20, 0, 2}}},
      {"blanks at the ends are not part of it", {label(70, 470, " 40 ")}, 80, 25, {{0, 10, 24, 1, 2}}},
      {"at twice the cells, the same text starts further in", {label(70, 470, " 40")}, 160, 50, {{0, 20, 49, 1, 2}}},
      {"pieces of one line follow each other, after a blank when apart by half a character or more",
       {label(5, 415, "P"), label(15, 415, "1"), label(500, 5, " 90"), label(530, 5, "s")}, 160, 50,
       {{0, 2, 43, 0, 1}, {1, 3, 43, 0, 1}, {2, 128, 0, 1, 2}, {3, 131, 0, 0, 1}}},
      {"a text partly drawn over, or partly off the surface, is left out", {covered, clipped}, 80, 25, {}},
      {"a console cell keeps its text-screen cell at any size", {cell}, 160, 50, {{0, 3, 2, 0, 1}}},
      {"a collision takes the other row the characters touch",
       // Rows 7 (y 134.4-153.6) and 8: the second text touches both, its middle in 7.
       {label(100, 140, "Z1"), label(100, 148, "Z2")}, 80, 25, {{0, 13, 7, 0, 2}, {1, 13, 8, 0, 2}}},
      {"a collision on every such row moves right, with a free cell between",
       {label(45, 115, "Z5"), label(57, 125, "Z8")}, 80, 25, {{0, 6, 6, 0, 2}, {1, 9, 6, 0, 2}}},
      {"one that finds no place at all is left out whole",
       {label(0, 0, std::string(80, 'x')), label(8, 0, "ab")}, 80, 25, {{0, 0, 0, 0, 80}}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(place_texts(c.texts, 640, 480, c.columns, c.rows), c.expected) << c.what;
}

// A surface of any size drawn by hand: pixels, and texts holding theirs,
// as the framebuffer keeps them.
struct TinySurface {
  int width, height;
  std::vector<std::uint8_t> pixels;
  SurfaceTextMap numbers;
  std::vector<SurfaceText> texts;

  TinySurface(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0), numbers(w, h) {}
  void set(int x, int y, std::uint8_t colour, std::uint16_t number = 0) {
    if (const std::uint16_t before = numbers.exchange(x, y, number); before != 0) --texts[before - 1u].kept;
    pixels[static_cast<std::size_t>(y * width + x)] = colour;
    if (number != 0) ++texts[number - 1u].kept, ++texts[number - 1u].pixels;
  }
  void text(int x, int y, const std::string& s, std::uint8_t colour) {
    texts.push_back(SurfaceText{
        .source = TextSource::Graphics, .x = x, .y = y, .text = s, .colour = colour, .background = std::nullopt});
    const auto number = static_cast<std::uint16_t>(texts.size());
    for (std::size_t k = 0; k < s.size(); ++k)
      for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
          if (glyph8x8(static_cast<std::uint8_t>(s[k]))[static_cast<std::size_t>(row)] & (0x80 >> column))
            set(x + 8 * static_cast<int>(k) + column, y + row, colour, number);
  }
  SurfaceView view() const { return SurfaceView{width, height, pixels.data(), &numbers, &texts}; }
};

std::u32string glyphs(const TerminalFrame& frame, int row) {
  std::u32string s;
  for (int column = 0; column < frame.columns; ++column) s += frame.at(column, row).glyph;
  return s;
}

TEST(HalfBlocks, TextOverThePictureOnATinySurface) {
  // 3x2 cells of 8x19 pixels; each cell's halves are rows 0-8 and 9-18 of it.
  TinySurface s(24, 38);
  for (int x = 0; x < 24; ++x) s.set(x, 12, 14);  // a yellow line in row 0's lower half
  s.text(8, 14, "A", 15);                         // its strokes reach down into row 1 (y 19-20)
  s.text(16, 24, "B", 12);
  s.set(17, 24, 2);  // one pixel of the B drawn over: no longer whole
  const TerminalFrame frame = picture_frame(s.view(), PictureCells{3, 2, true, true});

  ASSERT_EQ(glyphs(frame, 0), U"\u2580A\u2580");
  // The label stands over the line, which shows where the label leaves it
  // room; the label's background is what most of its cell is.
  EXPECT_EQ(frame.at(0, 0), (TerminalCell{U'\u2580', 0, 14, false}));
  EXPECT_EQ(frame.at(1, 0), (TerminalCell{U'A', 15, 0, false}));
  EXPECT_EQ(frame.at(2, 0), (TerminalCell{U'\u2580', 0, 14, false}));
  // The A's strokes below its cell do not show as blocks there; the B that
  // is no longer whole shows as the pixels it left.
  EXPECT_EQ(frame.at(1, 1), (TerminalCell{U' ', 0, 0, false}));
  EXPECT_EQ(frame.at(2, 1), (TerminalCell{U' ', 12, 12, false}));
  EXPECT_FALSE(frame.cursor_visible);

  // A text in the colour most of its cell has gets the next colour there.
  TinySurface same(8, 19);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) same.set(x, y, 1);
  same.text(0, 2, "x", 1);
  EXPECT_EQ(picture_frame(same.view(), PictureCells{1, 1, true, true}).at(0, 0), (TerminalCell{U'x', 1, 0, false}));
}

TEST(HalfBlocks, DialogueOnTheOpenSurfaceHoldsOnlyTheTypedText) {
  // Console text painted on the surface, as orbita's dialogue is: its cells
  // show their characters where the text screen has them, at every size,
  // and the cells around show the black surface, not shrunk letters.
  Framebuffer fb;
  Painter paint(fb);
  paint.reset();
  const std::string lines[] = {"Parametry planety", "x= 420", "y= 240"};
  for (int row = 0; row < 3; ++row)
    for (std::size_t column = 0; column < lines[row].size(); ++column)
      paint.text_cell(static_cast<int>(column), row, Cell{static_cast<std::uint8_t>(lines[row][column]), 0x07});
  for (const PictureCells& cells : {picture_cells_for(80, 25), picture_cells_for(160, 60)}) {
    const TerminalFrame frame = picture_frame(SurfaceView::of(fb), cells);
    for (int row = 0; row < frame.rows; ++row) {
      std::u32string expected(static_cast<std::size_t>(frame.columns), U' ');
      if (row < 3) expected.replace(0, lines[row].size(), std::u32string(lines[row].begin(), lines[row].end()));
      EXPECT_EQ(glyphs(frame, row), expected) << "row " << row << " of " << frame.columns << " columns";
    }
    EXPECT_EQ(frame.at(3, 2), (TerminalCell{U'2', 7, 0, false}));
  }
}

TEST(HalfBlocks, PictureTakesTheLargestWholeMultipleOf80x25ThatFits) {
  struct Case {
    int columns, rows, expected_columns, expected_rows;
  };
  const Case cases[] = {
      {80, 25, 80, 25},   {159, 60, 80, 25},  {160, 49, 80, 25},
      {160, 60, 160, 50}, {250, 80, 240, 75}, {2000, 900, 640, 200},  // a column is then one pixel of the surface
      {70, 20, 80, 25},  // too small: the run says so; a picture is still made
  };
  for (const Case& c : cases) {
    const PictureCells cells = picture_cells_for(c.columns, c.rows);
    EXPECT_EQ(cells.columns, c.expected_columns) << c.columns << "x" << c.rows;
    EXPECT_EQ(cells.rows, c.expected_rows) << c.columns << "x" << c.rows;
  }
}

TEST(CellColours, HalfBlockCellInEachKindOfTerminal) {
  constexpr char32_t kUpper = U'\u2580', kLower = U'\u2584', kFull = U'\u2588';
  struct Case {
    std::uint8_t upper, lower;
    bool bright_backgrounds;
    TerminalCell expected;
  };
  // clang-format off
  const Case cases[] = {
      {1, 1, true, {U' ', 1, 1, false}},
      {14, 1, true, {kUpper, 14, 1, false}},
      {1, 14, true, {kUpper, 1, 14, false}},
      {14, 14, true, {U' ', 14, 14, false}},
      // The Linux console: the bright half in the foreground.
      {4, 1, false, {kUpper, 4, 1, false}},
      {14, 1, false, {kUpper, 14, 1, false}},
      {1, 14, false, {kLower, 14, 1, false}},
      {0, 8, false, {kLower, 8, 0, false}},
      {14, 14, false, {kFull, 14, 6, false}},
      // Both bright: the higher number keeps its colour (the yellow axis
      // over a dark grey bar stays yellow).
      {8, 14, false, {kLower, 14, 0, false}},
      {15, 14, false, {kUpper, 15, 6, false}},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(half_block_cell(c.upper, c.lower, c.bright_backgrounds), c.expected)
        << int{c.upper} << " over " << int{c.lower} << (c.bright_backgrounds ? "" : " without bright backgrounds");
}

}  // namespace
}  // namespace symulacje
