// The text picture shared by the window and the page, its generated 8x16
// font and the PSF reader the font is made with.
#include "devices/picture/text_picture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/font8x8.hpp"
#include "core/screen.hpp"
#include "devices/picture/font8x16.hpp"
#include "devices/picture/live_picture.hpp"
#include "devices/picture/psf_font.hpp"

namespace symulacje {
namespace {

// Colours used in one cell of the picture: a bit per colour number.
unsigned colours_in_cell(const TextPicture& p, int column, int row, int first_line = 0, int last_line = 15) {
  unsigned used = 0;
  for (int y = first_line; y <= last_line; ++y)
    for (int x = 0; x < 8; ++x) used |= 1u << p.at(column * 8 + x, row * 16 + y);
  return used;
}

TEST(TextPicture, CellsInTheirAttributeColoursWithBlinkAndCursor) {
  TextScreen screen;
  screen.set_attribute(0x1E);  // yellow on blue
  screen.put_direct('A');
  screen.set_attribute(0xCE);  // blinking yellow on red: bit 7 is blink, not a bright background
  screen.put_direct('B');
  screen.set_attribute(0x07);
  screen.put_direct(' ');
  // The cursor now stands on column 3 of row 0, over an untouched cell.
  auto picture = std::make_unique<TextPicture>();

  picture->draw(screen, true, false);
  EXPECT_EQ(colours_in_cell(*picture, 0, 0), (1u << 14) | (1u << 1));
  EXPECT_EQ(colours_in_cell(*picture, 1, 0), (1u << 14) | (1u << 4));
  EXPECT_EQ(colours_in_cell(*picture, 2, 0), 1u << 0);
  EXPECT_EQ(colours_in_cell(*picture, 3, 0), 1u << 0);

  // The blinking character hides in its background; the others stay.
  picture->draw(screen, false, false);
  EXPECT_EQ(colours_in_cell(*picture, 0, 0), (1u << 14) | (1u << 1));
  EXPECT_EQ(colours_in_cell(*picture, 1, 0), 1u << 4);

  // The cursor: an underline on lines 13 and 14 in the cell's foreground.
  picture->draw(screen, true, true);
  EXPECT_EQ(colours_in_cell(*picture, 3, 0, 13, 14), 1u << 7);
  EXPECT_EQ(colours_in_cell(*picture, 3, 0, 0, 12), 1u << 0);
  EXPECT_EQ(colours_in_cell(*picture, 3, 0, 15, 15), 1u << 0);
  EXPECT_TRUE(has_blinking_cells(screen));
  EXPECT_FALSE(has_blinking_cells(TextScreen()));
}

// A live device draws only when the picture changes: the cursor every
// quarter second, blinking characters every half second, the surface when
// it is drawn on; and then only the part that changed.
TEST(LivePicture, DrawsAgainOnlyWhatBlinkCursorOrContentsChange) {
  using std::chrono::milliseconds;
  using Area = LivePicture::Area;
  const auto start = LivePicture::Clock::time_point{} + std::chrono::hours(1);
  auto screen = std::make_unique<Screen>();
  screen->text().set_attribute(0x8E);  // blinking yellow
  screen->write_direct("B");
  auto live = std::make_unique<LivePicture>(*screen, start);
  // Pixel (8, 0): the blinking B's ink in its first row of ink; the cursor
  // underline stands in cell 1, lines 13 and 14.
  const auto b_shows = [](const LivePicture::Frame& picture) {
    unsigned colours = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) colours |= 1u << picture.colours[y * picture.width + x];
    return colours == (1u << 14 | 1u);
  };
  Area changed;
  const auto ink_and_cursor = [&](milliseconds at) {
    const auto picture = live->frame(start + at);
    if (!picture) return std::string("unchanged");
    changed = picture->changed;
    const std::uint8_t under = picture->colours[14 * picture->width + 8];
    return std::string(b_shows(*picture) ? "B" : "-") + (under == 0x07 ? "_" : " ");
  };
  EXPECT_EQ(ink_and_cursor(milliseconds(0)), "B_");
  EXPECT_EQ(changed, (Area{0, 0, 640, 400}));  // a new picture, whole
  EXPECT_EQ(ink_and_cursor(milliseconds(100)), "unchanged");
  EXPECT_EQ(ink_and_cursor(milliseconds(260)), "B ");
  EXPECT_EQ(changed, (Area{8, 0, 8, 16}));  // the cursor's cell alone
  EXPECT_EQ(ink_and_cursor(milliseconds(510)), "-_");
  EXPECT_EQ(changed, (Area{0, 0, 16, 16}));  // the blinking B and the cursor
  EXPECT_EQ(ink_and_cursor(milliseconds(760)), "- ");
  EXPECT_EQ(ink_and_cursor(milliseconds(1010)), "B_");
  EXPECT_EQ(live->next_change(start + milliseconds(1010)), start + milliseconds(1250));
  screen->text().go_to(40, 10);
  screen->write_direct("C");
  EXPECT_NE(ink_and_cursor(milliseconds(1020)), "unchanged");
  // The C, and the cursor where it was and where it is.
  EXPECT_EQ(changed, (Area{8, 0, 320, 160}));

  // A screen left standing: no cursor, blinking characters shown, and no
  // change as time goes by.
  const auto standing = live->frame(start + milliseconds(2600), false);
  ASSERT_TRUE(standing);
  EXPECT_TRUE(b_shows(*standing));
  EXPECT_EQ(standing->colours[14 * standing->width + 16], 0);
  EXPECT_FALSE(live->frame(start + milliseconds(3100), false));

  // The surface: whole when it opens, then the rows drawn on, and nothing
  // while nothing is drawn; it never changes by itself.
  screen->open_surface();
  const auto first = live->frame(start);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->colours, screen->surface().data());
  EXPECT_EQ(first->height, Framebuffer::kHeight);
  EXPECT_EQ(first->changed, (Area{0, 0, 640, 480}));
  EXPECT_FALSE(live->frame(start + milliseconds(300)));
  EXPECT_FALSE(live->next_change(start + milliseconds(300)));
  screen->painter().put_pixel(5, 1, 4);
  screen->painter().put_pixel(2, 3, 4);
  const auto drawn = live->frame(start + milliseconds(310));
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->changed, (Area{0, 1, 640, 3}));  // the rows drawn on
  live->forget();
  EXPECT_EQ(live->frame(start + milliseconds(320))->changed, (Area{0, 0, 640, 480}));
}

int ink(const Glyph8x16& g) {
  int n = 0;
  for (std::uint8_t row : g) n += __builtin_popcount(row);
  return n;
}

TEST(Font8x16, EveryByteHasAGlyphAndBlanksAreBlank) {
  for (int b = 0; b < 256; ++b) {
    const bool blank = b == 0x00 || b == 0x20 || b == 0xFF;
    EXPECT_EQ(ink(glyph8x16(static_cast<std::uint8_t>(b))) == 0, blank) << "byte " << b;
  }
}

TEST(Font8x16, PolishLettersAreNotTheirBaseLetters) {
  // ą ć ę ł ń ó ś ź ż, Ą Ć Ę Ł Ń Ó Ś Ź Ż and the letters without marks.
  // clang-format off
  const std::pair<std::uint8_t, char> letters[] = {
      {0xA5, 'a'}, {0x86, 'c'}, {0xA9, 'e'}, {0x88, 'l'}, {0xE4, 'n'}, {0xA2, 'o'}, {0x98, 's'}, {0xAB, 'z'}, {0xBE, 'z'},
      {0xA4, 'A'}, {0x8F, 'C'}, {0xA8, 'E'}, {0x9D, 'L'}, {0xE3, 'N'}, {0xE0, 'O'}, {0x97, 'S'}, {0x8D, 'Z'}, {0xBD, 'Z'},
  };
  // clang-format on
  for (const auto& [polish, base] : letters) {
    EXPECT_NE(glyph8x16(polish), glyph8x16(static_cast<std::uint8_t>(base))) << int{polish};
  }
  EXPECT_NE(glyph8x16(0xAB), glyph8x16(0xBE));  // ź and ż differ
}

TEST(Font8x16, BoxDrawingReachesTheCellEdgesAndBlocksFillTheirPart) {
  const auto left = [](const Glyph8x16& g, int y) { return (g[static_cast<std::size_t>(y)] & 0x80) != 0; };
  const auto right = [](const Glyph8x16& g, int y) { return (g[static_cast<std::size_t>(y)] & 0x01) != 0; };
  // ─ and ═ run from edge to edge in the same rows, so lines join across cells.
  for (std::uint8_t b : {std::uint8_t{0xC4}, std::uint8_t{0xCD}}) {
    bool joined = false;
    for (int y = 0; y < 16; ++y) joined |= left(glyph8x16(b), y) && right(glyph8x16(b), y);
    EXPECT_TRUE(joined) << int{b};
  }
  // │ and ║ from the top row to the bottom row.
  for (std::uint8_t b : {std::uint8_t{0xB3}, std::uint8_t{0xBA}}) {
    EXPECT_NE(glyph8x16(b)[0], 0) << int{b};
    EXPECT_EQ(glyph8x16(b)[0], glyph8x16(b)[15]) << int{b};
  }
  // ╔ reaches the right edge and the bottom row; ╝ the left edge and the top row.
  bool right_edge = false, left_edge = false;
  for (int y = 0; y < 16; ++y) {
    right_edge |= right(glyph8x16(0xC9), y);
    left_edge |= left(glyph8x16(0xBC), y);
  }
  EXPECT_TRUE(right_edge && left_edge);
  EXPECT_NE(glyph8x16(0xC9)[15], 0);
  EXPECT_NE(glyph8x16(0xBC)[0], 0);
  // Double lines are not single ones: ═ ─, ║ │, ╔ ┌, ╬ ┼.
  for (const auto& [twice, once] :
       {std::pair<std::uint8_t, std::uint8_t>{0xCD, 0xC4}, {0xBA, 0xB3}, {0xC9, 0xDA}, {0xCE, 0xC5}})
    EXPECT_GT(ink(glyph8x16(twice)), ink(glyph8x16(once))) << int{twice};
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(glyph8x16(0xDB)[static_cast<std::size_t>(y)], 0xFF);                 // █
    EXPECT_EQ(glyph8x16(0xDF)[static_cast<std::size_t>(y)], y < 8 ? 0xFF : 0x00);  // ▀
    EXPECT_EQ(glyph8x16(0xDC)[static_cast<std::size_t>(y)], y < 8 ? 0x00 : 0xFF);  // ▄
  }
}

TEST(Font8x16, LettersComeFromTheConsoleFontNotTheSmallFont) {
  int differing = 0;
  for (char c : std::string("AMWgjq09")) {
    const Glyph8x8& small = glyph8x8(static_cast<std::uint8_t>(c));
    Glyph8x16 doubled{};
    for (std::size_t y = 0; y < 16; ++y) doubled[y] = small[y / 2];
    differing += glyph8x16(static_cast<std::uint8_t>(c)) != doubled;
  }
  EXPECT_EQ(differing, 8);
}

// A PSF version 1 font of 256 glyphs, 16 bytes each, glyph g filled with g.
std::string psf1(const std::vector<std::vector<std::uint16_t>>& table) {
  std::string d = {'\x36', '\x04', '\x02', '\x10'};
  for (int g = 0; g < 256; ++g) d.append(16, static_cast<char>(g));
  for (std::size_t g = 0; g < 256; ++g) {
    if (g < table.size())
      for (std::uint16_t u : table[g]) d += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    d += {'\xFF', '\xFF'};
  }
  return d;
}

std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A PSF version 2 font of three 8x16 glyphs with the given UTF-8 table.
std::string psf2(const std::string& table, std::uint32_t flags = 1) {
  std::string d = le32(0x864AB572u) + le32(0) + le32(32) + le32(flags) + le32(3) + le32(16) + le32(16) + le32(8);
  for (int g = 0; g < 3; ++g) d.append(16, static_cast<char>(0x10 + g));
  return d + table;
}

TEST(PsfFont, ReadsBothVersionsAndTheirUnicodeTables) {
  std::string error;
  // Glyph 1 shows ą and Ą, and the sequence a + ogonek, which is not 'a'.
  const auto one = parse_psf(psf1({{0x41}, {0x0105, 0x0104, 0xFFFE, 0x61, 0x0328}, {0x61}}), error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->width, 8);
  EXPECT_EQ(one->height, 16);
  ASSERT_EQ(one->glyphs.size(), 256u);
  ASSERT_NE(one->find(U'\u0104'), nullptr);
  EXPECT_EQ((*one->find(U'\u0104'))[0], 1);
  EXPECT_EQ((*one->find(U'\u0105'))[15], 1);
  EXPECT_EQ((*one->find(U'A'))[0], 0);
  EXPECT_EQ((*one->find(U'a'))[0], 2);
  EXPECT_EQ(one->find(U'B'), nullptr);

  const auto two = parse_psf(psf2("A\xFF\xC4\x85\xFE"
                                  "a\xCC\xA8\xFF"
                                  "a\xE2\x94\x80\xFF"),
                             error);
  ASSERT_TRUE(two) << error;
  EXPECT_EQ(two->glyphs.size(), 3u);
  EXPECT_EQ((*two->find(U'A'))[0], 0x10);
  EXPECT_EQ((*two->find(U'\u0105'))[0], 0x11);
  EXPECT_EQ((*two->find(U'a'))[0], 0x12);
  EXPECT_EQ((*two->find(U'\u2500'))[0], 0x12);
}

TEST(PsfFont, RefusesDamagedFontsAndFontsWithoutATable) {
  std::string error;
  const std::string good1 = psf1({{0x41}});
  const std::string good2 = psf2("A\xFF\xFF\xFF");
  struct Case {
    const char* name;
    std::string data;
  };
  std::string no_table1 = good1;
  no_table1[2] = 0;
  const Case cases[] = {
      {"empty", ""},
      {"not a font", "hello world, this is not a font at all"},
      {"version 1 cut in its glyphs", good1.substr(0, 100)},
      {"version 1 cut in its table", good1.substr(0, 4 + 256 * 16 + 10)},
      {"version 1 without a table", no_table1},
      {"version 2 cut in its glyphs", good2.substr(0, 40)},
      {"version 2 with a table too short", good2.substr(0, good2.size() - 1)},
      {"version 2 without a table", psf2("", 0)},
      {"version 2 with bad UTF-8", psf2("\xC4\xFF\xFF\xFF")},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(parse_psf(c.data, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace symulacje
