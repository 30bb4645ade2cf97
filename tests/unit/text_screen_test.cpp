/*
 * Checks a text-mode screen of 80 by 25 cells, each a character with an attribute, by feeding it
 * bytes and reading back cells, cursor and window edges. Bytes go in by two paths: the direct one
 * stays inside the window and writes the current attribute, while the standard one uses the whole
 * screen and keeps the attributes already in the cells. Both paths move the same cursor, so the
 * order of window, attribute and print calls decides each expected picture. Window edges are
 * passed counting from 1, but cells and the cursor are read counting from 0.
 */
#include "core/text_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace symulacje {
namespace {

// Trailing blanks are cut so expectations can be short. On a blank row find_last_not_of gives
// npos, which plus 1 wraps to 0, so the result is empty.
std::string row_text(const TextScreen& s, int row) {
  std::string text;
  for (int c = 0; c < TextScreen::kColumns; ++c) text += static_cast<char>(s.at(c, row).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void direct(TextScreen& s, std::string_view text) {
  for (char c : text) s.put_direct(static_cast<std::uint8_t>(c));
}
void standard(TextScreen& s, std::string_view text) {
  for (char c : text) s.put_standard(static_cast<std::uint8_t>(c));
}

TEST(TextScreen, StartsBlankInLightGreyWithTheCursorHome) {
  TextScreen s;
  for (int r = 0; r < TextScreen::kRows; ++r)
    for (int c = 0; c < TextScreen::kColumns; ++c) ASSERT_EQ(s.at(c, r), (Cell{' ', 0x07}));
  EXPECT_EQ(s.attribute(), 0x07);
  EXPECT_EQ(s.cursor_column(), 0);
  EXPECT_EQ(s.cursor_row(), 0);
}

TEST(TextScreen, WindowIsTakenOnlyWhenItFitsAndMovesTheCursorToItsCorner) {
  struct Case {
    int l, t, r, b;
    bool taken;
  };
  // clang-format off
  const Case cases[] = {
      {1, 20, 80, 25, true}, {1, 1, 80, 25, true},   {5, 5, 5, 5, true},    {1, 28, 80, 45, false},
      {0, 1, 80, 25, false}, {1, 0, 80, 25, false},  {1, 1, 81, 25, false}, {1, 1, 80, 26, false},
      {10, 1, 9, 25, false}, {1, 10, 80, 9, false},  {-3, 1, 80, 25, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    TextScreen s;
    // The two characters leave the cursor at column 3, away from the window's corner at column 1,
    // so a refused window that still moved the cursor would show.
    s.set_window(2, 3, 40, 10);
    standard(s, "xy");
    s.set_window(c.l, c.t, c.r, c.b);
    if (c.taken) {
      EXPECT_EQ(s.window_left(), c.l - 1);
      EXPECT_EQ(s.window_bottom(), c.b - 1);
      EXPECT_EQ(s.cursor_column(), c.l - 1);
      EXPECT_EQ(s.cursor_row(), c.t - 1);
    } else {
      EXPECT_EQ(s.window_left(), 1);
      EXPECT_EQ(s.window_top(), 2);
      EXPECT_EQ(s.window_right(), 39);
      EXPECT_EQ(s.window_bottom(), 9);
      EXPECT_EQ(s.cursor_column(), 3);
      EXPECT_EQ(s.cursor_row(), 2);
    }
  }
}

TEST(TextScreen, ClearBlanksOnlyTheWindowInTheCurrentAttribute) {
  TextScreen s;
  standard(s, "top line\n");
  s.set_window(1, 20, 80, 25);
  s.set_attribute(0x02);
  s.clear_window();
  EXPECT_EQ(row_text(s, 0), "top line");
  EXPECT_EQ(s.at(0, 0).attr, 0x07);
  EXPECT_EQ(s.at(0, 18).attr, 0x07);
  // Row 20 counting from 1 is row 19 here, the first one cleared; row 18 just above keeps 0x07.
  EXPECT_EQ(s.at(0, 19), (Cell{' ', 0x02}));
  EXPECT_EQ(s.at(79, 24), (Cell{' ', 0x02}));
  EXPECT_EQ(s.cursor_row(), 19);
  EXPECT_EQ(s.cursor_column(), 0);
}

TEST(TextScreen, DirectPrintWritesAttributeAndHandlesCarriageReturnAndLineFeedInsideTheWindow) {
  TextScreen s;
  s.set_window(11, 5, 20, 7);
  s.set_attribute(0x4E);
  direct(s, "abc\ndef\rX");
  // "\n" goes down one row in the same column; "\r" back to the window's left edge.
  EXPECT_EQ(row_text(s, 4), "          abc");
  EXPECT_EQ(row_text(s, 5), "          X  def");
  EXPECT_EQ(s.at(10, 4).attr, 0x4E);
  EXPECT_EQ(s.at(12, 5).attr, 0x07);  // skipped by "\n", never written
  // Wraps at the window's right edge, scrolls the window only at its bottom.
  s.set_window(11, 5, 20, 7);
  // The window holds 3 rows of 10 and this prints 33 characters, so one scroll drops the digits
  // and leaves "uvw" on the last row.
  direct(s,
         "0123456789ABCDEFGHIJ"
         "klmnopqrst"
         "uvw");
  EXPECT_EQ(row_text(s, 4), "          ABCDEFGHIJ");
  EXPECT_EQ(row_text(s, 5), "          klmnopqrst");
  EXPECT_EQ(row_text(s, 6), "          uvw");
  EXPECT_EQ(s.at(13, 6).attr, 0x4E);  // the scrolled-in row takes the current attribute
  // Columns 9 and 20 lie just outside the window and must not be touched by the scroll.
  EXPECT_EQ(s.at(9, 4), (Cell{' ', 0x07}));
  EXPECT_EQ(s.at(20, 4), (Cell{' ', 0x07}));
}

TEST(TextScreen, DirectCarriageReturnLeavesTheCursorAtTheWindowsLeftEdge) {
  // The cursor itself moves, so whatever is written next, by either path,
  // starts at the edge.
  struct Case {
    int l, t, r, b;
  };
  const Case cases[] = {{11, 5, 20, 7}, {40, 10, 80, 12}, {1, 1, 80, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    TextScreen s;
    s.set_window(c.l, c.t, c.r, c.b);
    direct(s, "abc\r");
    EXPECT_EQ(s.cursor_column(), c.l - 1);
    EXPECT_EQ(s.cursor_row(), c.t - 1);
    // Z replaces the "a" at the left edge, and the "b" beside it stays.
    standard(s, "Z");
    EXPECT_EQ(s.at(c.l - 1, c.t - 1).ch, 'Z');
    EXPECT_EQ(s.at(c.l, c.t - 1).ch, 'b');
  }
}

TEST(TextScreen, StandardOutputScrollsInTheAttributeOfTheCellsNotTheCurrentOne) {
  // After a clear in green and a change of the current attribute, the rows
  // that scroll in stay green, by line ends and by wrapping alike.
  struct Case {
    const char* name;
    std::string text;
  };
  // Both texts overrun the 25 rows: of 30 line ends, 24 reach the bottom row and 6 scroll, and 80
  // * 27 characters fill 27 rows.
  const Case cases[] = {
      {"line ends", std::string(30, '\n') + "x"},
      {"wrapping at column 80", std::string(80 * 27, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen s;
    s.set_attribute(0x02);
    s.clear_window();
    s.set_attribute(0x4E);
    standard(s, c.text);
    for (int r = 0; r < TextScreen::kRows; ++r)
      for (int col = 0; col < TextScreen::kColumns; ++col) ASSERT_EQ(s.at(col, r).attr, 0x02) << col << "," << r;
  }
  // The new bottom row takes the bottom row's attribute, not the screen's.
  TextScreen s;
  // A window of one row lets the clear colour the bottom row alone, so it differs from the rest of
  // the screen.
  s.set_window(1, 25, 80, 25);
  s.set_attribute(0x1F);
  s.clear_window();
  s.set_window(1, 1, 80, 25);
  s.set_attribute(0x4E);
  // The first 24 line ends reach the bottom row and the 25th scrolls once: the 0x1F row moves up
  // to row 23 and row 24 copies its attribute.
  standard(s, std::string(25, '\n'));
  EXPECT_EQ(s.at(0, 23).attr, 0x1F);
  EXPECT_EQ(s.at(79, 24).attr, 0x1F);
  EXPECT_EQ(s.at(0, 22).attr, 0x07);
}

TEST(TextScreen, StandardOutputKeepsCellAttributesAndUsesTheWholeScreen) {
  TextScreen s;
  s.set_attribute(0x02);
  s.clear_window();
  s.set_attribute(0x07);
  standard(s, "green\n\tx");
  EXPECT_EQ(row_text(s, 0), "green");
  EXPECT_EQ(s.at(0, 0).attr, 0x02);
  EXPECT_EQ(row_text(s, 1), "        x");
  EXPECT_EQ(s.cursor_column(), 9);
  // Standard output ignores the window: "\n" starts at column 1 of the screen.
  s.set_window(30, 10, 40, 12);
  standard(s, "ab\ncd");
  EXPECT_EQ(row_text(s, 9).substr(29), "ab");
  EXPECT_EQ(row_text(s, 10), "cd");
}

TEST(TextScreen, StandardOutputTabsWrapsAndScrollsTheWholeScreen) {
  TextScreen s;
  // Tabs go to the next multiple of 8: from 7 to 8, then after A from 9 to 16 and on to 24, where
  // B lands.
  standard(s, "1234567\tA\t\tB");
  EXPECT_EQ(row_text(s, 0), "1234567 A               B");
  EXPECT_EQ(s.cursor_column(), 25);
  TextScreen w;
  standard(w, std::string(80, 'x') + "y");
  EXPECT_EQ(row_text(w, 1), "y");
  TextScreen t;
  for (int i = 0; i < 25; ++i) standard(t, "line " + std::to_string(i) + "\n");
  EXPECT_EQ(row_text(t, 0), "line 1");
  EXPECT_EQ(row_text(t, 23), "line 24");
  EXPECT_EQ(row_text(t, 24), "");
  EXPECT_EQ(t.cursor_row(), 24);
}

}  // namespace
}  // namespace symulacje
