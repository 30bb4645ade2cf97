// The window device's parts that need no X server: key translation, the
// scaling rule, the text picture, the generated font, the PSF reader, and
// the refusal of SDL's display-less drivers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/font8x8.hpp"
#include "devices/device_error.hpp"
#include "devices/graphics_window.hpp"
#include "devices/window/font8x16.hpp"
#include "devices/window/psf_font.hpp"
#include "devices/window/screen_fit.hpp"
#include "devices/window/text_picture.hpp"
#include "devices/window/window_device.hpp"
#include "devices/window/window_keys.hpp"

namespace symulacje {
namespace {

WindowKey plain(std::uint8_t code) { return WindowKey{Key{code, false}}; }
WindowKey extended(std::uint8_t scan) { return WindowKey{Key{scan, true}}; }

TEST(WindowKeys, KeyPressesThatTypeNoTextGiveTheOldKeyCodes) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    std::optional<WindowKey> expected;
  };
  const Case cases[] = {
      {SDLK_F1, KMOD_NONE, extended(59)},
      {SDLK_F5, KMOD_NONE, extended(63)},
      {SDLK_F10, KMOD_NONE, extended(68)},
      {SDLK_F11, KMOD_NONE, std::nullopt},
      {SDLK_UP, KMOD_NONE, extended(72)},
      {SDLK_DOWN, KMOD_NONE, extended(80)},
      {SDLK_LEFT, KMOD_NONE, extended(75)},
      {SDLK_RIGHT, KMOD_NONE, extended(77)},
      {SDLK_HOME, KMOD_NONE, extended(71)},
      {SDLK_END, KMOD_NONE, extended(79)},
      {SDLK_PAGEUP, KMOD_NONE, extended(73)},
      {SDLK_PAGEDOWN, KMOD_NONE, extended(81)},
      {SDLK_INSERT, KMOD_NONE, extended(82)},
      {SDLK_DELETE, KMOD_NONE, extended(83)},
      {SDLK_RETURN, KMOD_NONE, plain(13)},
      {SDLK_KP_ENTER, KMOD_NUM, plain(13)},
      {SDLK_BACKSPACE, KMOD_NONE, plain(8)},
      {SDLK_ESCAPE, KMOD_NONE, plain(27)},
      {SDLK_TAB, KMOD_NONE, plain(9)},
      // The keypad: digits (as text) with Num Lock, cursor keys without.
      {SDLK_KP_8, KMOD_NUM, std::nullopt},
      {SDLK_KP_8, KMOD_NONE, extended(72)},
      {SDLK_KP_PERIOD, KMOD_NONE, extended(83)},
      // Printable keys type text instead.
      {SDLK_a, KMOD_NONE, std::nullopt},
      {SDLK_a, KMOD_LSHIFT, std::nullopt},
      {SDLK_1, KMOD_NONE, std::nullopt},
      // Ctrl with a letter is its control code; Ctrl-C interrupts; AltGr types.
      {SDLK_a, KMOD_LCTRL, plain(1)},
      {SDLK_z, KMOD_RCTRL, plain(26)},
      {SDLK_c, KMOD_LCTRL, WindowKey{Key{3, false}, true}},
      {SDLK_a, KMOD_LCTRL | KMOD_RALT, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(translate_key_press(c.key, c.modifiers), c.expected) << SDL_GetKeyName(c.key);
}

TEST(WindowKeys, TypedTextBecomesCodePage852Bytes) {
  struct Case {
    const char* utf8;
    std::vector<std::uint8_t> codes;
  };
  // clang-format off
  const Case cases[] = {
      {"7", {'7'}},
      {"A b", {'A', ' ', 'b'}},
      {"\xC4\x85\xC4\x98\xC5\x82\xC5\xBC\xC3\xB3", {0xA5, 0xA8, 0x88, 0xBE, 0xA2}},  // ąĘłżó
      {"\xE2\x82\xAC\xC3\xB1", {'?', '?'}},                                         // €ñ
      {"\xFF", {'?'}},
      {"a\xC4", {'a', '?'}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<std::uint8_t> codes;
    for (const WindowKey& k : translate_text(c.utf8)) {
      EXPECT_FALSE(k.key.extended);
      EXPECT_FALSE(k.interrupt);
      codes.push_back(k.key.code);
    }
    EXPECT_EQ(codes, c.codes) << c.utf8;
  }
}

TEST(ScreenFit, LargestWholeScaleCentredAndNeverBelowOne) {
  struct Case {
    int window_width, window_height, width, height;
    ScreenFit expected;
  };
  // clang-format off
  const Case cases[] = {
      {640, 480, 640, 480, {0, 0, 1, 640, 480}},
      {1279, 959, 640, 480, {319, 239, 1, 640, 480}},
      {1280, 960, 640, 480, {0, 0, 2, 1280, 960}},
      {1920, 1080, 640, 480, {320, 60, 2, 1280, 960}},
      {3840, 2160, 640, 480, {640, 120, 4, 2560, 1920}},
      {640, 480, 640, 400, {0, 40, 1, 640, 400}},
      {1280, 960, 640, 400, {0, 80, 2, 1280, 800}},
      // Text takes the screen's scale, not the largest that fits it alone.
      {1280, 800, 640, 400, {320, 200, 1, 640, 400}},
      {1280, 800, 640, 480, {320, 160, 1, 640, 480}},
      {300, 200, 640, 480, {0, 0, 1, 640, 480}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const ScreenFit f = fit_picture(c.window_width, c.window_height, c.width, c.height);
    EXPECT_EQ(f.scale, c.expected.scale) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(f.width, c.expected.width);
    EXPECT_EQ(f.height, c.expected.height);
    EXPECT_EQ((std::pair{f.x, f.y}), (std::pair{c.expected.x, c.expected.y}));
  }
}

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

// SDL falls back to drivers that show nothing; they do not count as a display.
TEST(WindowDisplay, DriversWithoutADisplayOpenNoWindow) {
  for (const char* driver : {"dummy", "offscreen"}) {
    ::setenv("SDL_VIDEODRIVER", driver, 1);
    EXPECT_EQ(open_graphics_window("test"), nullptr) << driver;
    try {
      Settings settings;
      settings.device = DeviceKind::Window;
      make_window_device(settings);
      ADD_FAILURE() << "a window device without a display under " << driver;
    } catch (const DeviceError& e) {
      EXPECT_EQ(e.kind(), DeviceError::Kind::Unavailable);
      EXPECT_NE(std::string(e.what()).find(driver), std::string::npos) << e.what();
    }
  }
  // No display at all.
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(open_graphics_window("test"), nullptr);
}

}  // namespace
}  // namespace symulacje
