/*
 * Checks the glyph bitmaps that glyph8x8 returns for byte codes: which are empty, which fall back
 * to a common placeholder, and whether text, box lines and shades keep to their cell layout. A
 * glyph is read as eight row bytes with the leftmost pixel in the high bit, and the small helpers
 * turn that into pixel tests, counts and failure text. The tests share only constants and these
 * helpers, so they can run in any order. Checks use EXPECT, so one run reports all bad glyphs
 * instead of stopping at the first.
 */
#include "core/font8x8.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace symulacje {
namespace {

using Bytes = std::initializer_list<std::uint8_t>;

// Column 0 is bit 7 and column 7 is bit 0, so a row byte of 0x80 has ink only at column 0. Both
// indices must stay within 0 to 7: a column above 7 would make the shift count negative.
bool ink(const Glyph8x8& g, int row, int col) { return ((g[static_cast<std::size_t>(row)] >> (7 - col)) & 1) != 0; }

int pixel_count(const Glyph8x8& g) {
  int n = 0;
  // auto keeps the unsigned row type, which std::popcount requires; a signed int would not
  // compile.
  for (auto row : g) n += std::popcount(row);
  return n;
}

bool blank(const Glyph8x8& g) { return pixel_count(g) == 0; }

std::string name(std::uint8_t ch) {
  char buf[8];
  // The text takes four characters plus the terminator, so it fits the buffer.
  std::snprintf(buf, sizeof buf, "0x%02X", ch);
  return buf;
}

// Pictures the glyph in a failure message.
std::string picture(const Glyph8x8& g) {
  std::string s;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) s += ink(g, r, c) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// The range leaves out space (0x20) and DEL (0x7F), which are expected to be blank and the
// placeholder respectively.
constexpr std::uint8_t kFirstPrintable = 0x21;
constexpr std::uint8_t kLastPrintable = 0x7E;

// Bytes the font draws on purpose beyond ASCII.
constexpr std::array<std::uint8_t, 18> kPolish = {0xA4, 0xA5, 0x8F, 0x86, 0xA8, 0xA9, 0x9D, 0x88, 0xE3,
                                                  0xE4, 0xE0, 0xA2, 0x97, 0x98, 0x8D, 0xAB, 0xBD, 0xBE};

TEST(Font8x8, NulSpaceAndNoBreakSpaceAreEmpty) {
  for (std::uint8_t ch : Bytes{0x00, 0x20, 0xFF}) {
    EXPECT_TRUE(blank(glyph8x8(ch))) << name(ch) << '\n' << picture(glyph8x8(ch));
  }
}

TEST(Font8x8, PrintableAsciiGlyphsAreInkedAndAllDifferent) {
  std::map<Glyph8x8, char> seen;
  for (int ch = kFirstPrintable; ch <= kLastPrintable; ++ch) {
    const auto& g = glyph8x8(static_cast<std::uint8_t>(ch));
    EXPECT_FALSE(blank(g)) << "'" << char(ch) << "'";
    // emplace keeps the earlier entry when the bitmap is already a key, so on a clash the message
    // can name the character that had it first.
    auto [it, fresh] = seen.emplace(g, char(ch));
    EXPECT_TRUE(fresh) << "'" << char(ch) << "' looks like '" << it->second << "'\n" << picture(g);
  }
}

// Text glyphs must never touch their right neighbour, nor (apart from
// descenders and the underscore) the line below.
TEST(Font8x8, TextGlyphsLeaveSpacingFree) {
  std::vector<std::uint8_t> text;
  for (int ch = kFirstPrintable; ch <= kLastPrintable; ++ch) text.push_back(static_cast<std::uint8_t>(ch));
  text.insert(text.end(), kPolish.begin(), kPolish.end());
  for (std::uint8_t ch : text) {
    const auto& g = glyph8x8(ch);
    for (int r = 0; r < 8; ++r) {
      // Column 7 is bit 0, so each row byte must be even: 0x7E passes and 0x7F fails.
      EXPECT_FALSE(ink(g, r, 7)) << name(ch) << " row " << r << '\n' << picture(g);
    }
  }

  const std::string descenders = "gjpqy";
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters += c;
  for (char c = 'a'; c <= 'z'; ++c) letters += c;
  for (char c = '0'; c <= '9'; ++c) letters += c;
  for (char c : letters) {
    const auto& g = glyph8x8(static_cast<std::uint8_t>(c));
    const bool descends = descenders.find(c) != std::string::npos;
    // This works both ways: the five descenders must reach row 7, and the other letters and digits
    // must leave it empty. Punctuation is not checked here.
    EXPECT_EQ(g[7] != 0, descends) << "'" << c << "'\n" << picture(g);
  }
}

TEST(Font8x8, UndrawnBytesShowOneVisiblePlaceholder) {
  const auto& placeholder = glyph8x8(0x01);
  // The minimum ink keeps the placeholder distinct from a blank cell; without it, an empty bitmap
  // could satisfy the comparisons below.
  EXPECT_GE(pixel_count(placeholder), 8) << picture(placeholder);
  // Control codes, DEL and code page 852 letters the font does not draw.
  for (std::uint8_t ch : Bytes{0x01, 0x0A, 0x1B, 0x1F, 0x7F, 0x80, 0x81, 0x9E, 0xB5, 0xD0, 0xE1, 0xFE}) {
    EXPECT_EQ(glyph8x8(ch), placeholder) << name(ch) << '\n' << picture(glyph8x8(ch));
  }
  for (int ch = kFirstPrintable; ch <= kLastPrintable; ++ch) {
    // A single printable character showing the placeholder would still pass the inked and
    // all-different test, so it is caught here.
    EXPECT_NE(glyph8x8(static_cast<std::uint8_t>(ch)), placeholder) << "'" << char(ch) << "'";
  }
}

TEST(Font8x8, PolishLettersAreTheirOwnAndDifferFromTheBaseLetter) {
  struct Case {
    std::uint8_t ch;
    char base;
  };
  // clang-format off
  const Case cases[] = {
      {0xA4, 'A'}, {0xA5, 'a'}, {0x8F, 'C'}, {0x86, 'c'}, {0xA8, 'E'},
      {0xA9, 'e'}, {0x9D, 'L'}, {0x88, 'l'}, {0xE3, 'N'}, {0xE4, 'n'},
      {0xE0, 'O'}, {0xA2, 'o'}, {0x97, 'S'}, {0x98, 's'}, {0x8D, 'Z'},
      {0xAB, 'z'}, {0xBD, 'Z'}, {0xBE, 'z'},
  };
  // clang-format on
  const auto& placeholder = glyph8x8(0x01);
  // Comparing with the base letter alone is not enough: 0x8D and 0xBD are both compared with 'Z',
  // and only this map notices if those two share a bitmap.
  std::map<Glyph8x8, std::uint8_t> seen;
  for (const auto& c : cases) {
    const auto& g = glyph8x8(c.ch);
    EXPECT_NE(g, placeholder) << name(c.ch);
    EXPECT_NE(g, glyph8x8(static_cast<std::uint8_t>(c.base))) << name(c.ch);
    auto [it, fresh] = seen.emplace(g, c.ch);
    EXPECT_TRUE(fresh) << name(c.ch) << " looks like " << name(it->second);
  }
}

enum class Line { none, single, dbl };

// The pixels a line leaves on a cell edge, listed along that edge: a
// neighbouring cell joins only if both agree.
std::vector<int> edge_mark(Line line) {
  switch (line) {
    case Line::none: return {};
    case Line::single: return {3};
    case Line::dbl: return {2, 4};
  }
  return {};
}

TEST(Font8x8, BoxLinesMeetTheEdgesWhereNeighboursJoin) {
  using L = Line;
  // shape only labels failures; the four Line values are the expected ends on each side of the
  // cell.
  struct Case {
    std::uint8_t ch;
    const char* shape;
    Line left, right, top, bottom;
  };
  const Case cases[] = {
      {0xB3, "│", L::none, L::none, L::single, L::single},
      {0xC4, "─", L::single, L::single, L::none, L::none},
      {0xDA, "┌", L::none, L::single, L::none, L::single},
      {0xBF, "┐", L::single, L::none, L::none, L::single},
      {0xC0, "└", L::none, L::single, L::single, L::none},
      {0xD9, "┘", L::single, L::none, L::single, L::none},
      {0xC3, "├", L::none, L::single, L::single, L::single},
      {0xB4, "┤", L::single, L::none, L::single, L::single},
      {0xC2, "┬", L::single, L::single, L::none, L::single},
      {0xC1, "┴", L::single, L::single, L::single, L::none},
      {0xC5, "┼", L::single, L::single, L::single, L::single},
      {0xBA, "║", L::none, L::none, L::dbl, L::dbl},
      {0xCD, "═", L::dbl, L::dbl, L::none, L::none},
      {0xC9, "╔", L::none, L::dbl, L::none, L::dbl},
      {0xBB, "╗", L::dbl, L::none, L::none, L::dbl},
      {0xC8, "╚", L::none, L::dbl, L::dbl, L::none},
      {0xBC, "╝", L::dbl, L::none, L::dbl, L::none},
      {0xCC, "╠", L::none, L::dbl, L::dbl, L::dbl},
      {0xB9, "╣", L::dbl, L::none, L::dbl, L::dbl},
      {0xCB, "╦", L::dbl, L::dbl, L::none, L::dbl},
      {0xCA, "╩", L::dbl, L::dbl, L::dbl, L::none},
      {0xCE, "╬", L::dbl, L::dbl, L::dbl, L::dbl},
  };
  for (const auto& c : cases) {
    const auto& g = glyph8x8(c.ch);
    SCOPED_TRACE(std::string(c.shape) + " " + name(c.ch) + "\n" + picture(g));
    // Collects the inked positions along one edge in ascending order, the order edge_mark uses,
    // because vector equality depends on order. An extra pixel fails just as a missing one does.
    auto marks = [&](auto at) {
      std::vector<int> found;
      for (int i = 0; i < 8; ++i)
        if (at(i)) found.push_back(i);
      return found;
    };
    // Side edges are listed by row, top and bottom edges by column. For 0xC3 the left list is
    // empty and the other three are {3}.
    EXPECT_EQ(marks([&](int r) { return ink(g, r, 0); }), edge_mark(c.left));
    EXPECT_EQ(marks([&](int r) { return ink(g, r, 7); }), edge_mark(c.right));
    EXPECT_EQ(marks([&](int col) { return ink(g, 0, col); }), edge_mark(c.top));
    EXPECT_EQ(marks([&](int col) { return ink(g, 7, col); }), edge_mark(c.bottom));

    // Every stroke runs unbroken from one edge to another: each connected
    // run of ink touches the border at least twice, so a gap in the middle
    // or a stray pixel shows up as a piece with fewer.
    bool done[8][8] = {};
    for (int r0 = 0; r0 < 8; ++r0) {
      for (int c0 = 0; c0 < 8; ++c0) {
        if (!ink(g, r0, c0) || done[r0][c0]) continue;
        int border = 0;
        std::vector<std::pair<int, int>> todo = {{r0, c0}};
        done[r0][c0] = true;
        while (!todo.empty()) {
          auto [r, col] = todo.back();
          todo.pop_back();
          // A straight 0xB3 stroke scores 2, one for each end. A corner pixel would count twice,
          // but the edge checks already reject it, as edge_mark never lists 0 or 7.
          border += (r == 0) + (r == 7) + (col == 0) + (col == 7);
          // Only side-by-side pixels connect; pieces that meet diagonally are counted separately.
          const int dr[] = {1, -1, 0, 0}, dc[] = {0, 0, 1, -1};
          for (int k = 0; k < 4; ++k) {
            const int nr = r + dr[k], nc = col + dc[k];
            if (nr < 0 || nr > 7 || nc < 0 || nc > 7) continue;
            if (!ink(g, nr, nc) || done[nr][nc]) continue;
            // Marking on push rather than on pop keeps a pixel from being queued twice, which
            // would inflate border.
            done[nr][nc] = true;
            todo.push_back({nr, nc});
          }
        }
        // If 0xB3 lost its pixel at row 4, the two halves would score 1 each and both fail.
        EXPECT_GE(border, 2) << "piece at row " << r0 << " col " << c0;
      }
    }
  }
}

TEST(Font8x8, BlocksAndShades) {
  const auto& full = glyph8x8(0xDB);
  const auto& lower = glyph8x8(0xDC);
  const auto& upper = glyph8x8(0xDF);
  EXPECT_EQ(pixel_count(full), 64);
  for (std::size_t r = 0; r < 8; ++r) {
    // The halves split between rows 3 and 4, so together they fill the cell without overlap.
    EXPECT_EQ(upper[r], r < 4 ? 0xFF : 0x00) << "row " << r;
    EXPECT_EQ(lower[r], r < 4 ? 0x00 : 0xFF) << "row " << r;
  }

  // Light, medium and dark shade get darker in that order, and each is
  // spread over the whole cell rather than bunched in one part of it.
  const int light = pixel_count(glyph8x8(0xB0));
  const int medium = pixel_count(glyph8x8(0xB1));
  const int dark = pixel_count(glyph8x8(0xB2));
  EXPECT_LT(0, light);
  EXPECT_LT(light, medium);
  EXPECT_LT(medium, dark);
  EXPECT_LT(dark, 64);
  for (std::uint8_t ch : Bytes{0xB0, 0xB1, 0xB2}) {
    const auto& g = glyph8x8(ch);
    for (std::size_t r = 0; r < 8; ++r) {
      // With ink and a gap required in each row, a shade has between 8 and 56 pixels, and a block
      // of solid rows cannot pass on its count alone.
      EXPECT_NE(g[r], 0x00) << name(ch) << " row " << r;
      EXPECT_NE(g[r], 0xFF) << name(ch) << " row " << r;
    }
  }
}

}  // namespace
}  // namespace symulacje
