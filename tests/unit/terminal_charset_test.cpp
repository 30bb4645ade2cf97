// The terminal's character set: what the screen's characters are sent as
// in UTF-8, ISO-8859-2 and ASCII, and what typed bytes mean.
#include "devices/sinks/terminal/terminal_charset.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/cp852.hpp"
#include "devices/sinks/terminal/screen_renderer.hpp"
#include "devices/sources/key_parser.hpp"

namespace symulacje {
namespace {

std::string sent(const TerminalCharset& charset, char32_t glyph) {
  std::string out;
  charset.append(out, glyph);
  return out;
}

TEST(TerminalCharset, CharactersAreSentAsThemselvesOrAsTheirLookAlikes) {
  const TerminalCharset utf8("UTF-8"), latin2("ISO-8859-2"), ascii("ANSI_X3.4-1968"), unknown("NO-SUCH-SET");
  EXPECT_TRUE(TerminalCharset("utf8").utf8());
  struct Case {
    const TerminalCharset& charset;
    char32_t glyph;
    std::string bytes;
    bool itself;
  };
  // clang-format off
  const Case cases[] = {
      {utf8, U'\u015B', "\xC5\x9B", true},  {utf8, U'\u2580', "\xE2\x96\x80", true},
      // Latin-2 has the Polish letters, not the boxes or the blocks.
      {latin2, U'\u015B', "\xB6", true},    {latin2, U'\u0142', "\xB3", true},   {latin2, U'\u00F3', "\xF3", true},
      {latin2, U'\u2554', "+", false},      {latin2, U'\u2580', "#", false},     {latin2, U'x', "x", true},
      {ascii, U'\u015B', "s", false},       {ascii, U'\u0141', "L", false},      {ascii, U'\u00DF', "s", false},
      {ascii, U'\u2550', "=", false},       {ascii, U'\u2551', "|", false},      {ascii, U'\u00AB', "<", false},
      // The pictures of the control bytes: the menu's arrows, a face, a house.
      {ascii, U'\u2191', "^", false},       {ascii, U'\u2193', "v", false},      {ascii, U'\u263A', "o", false},
      {ascii, U'\u2302', "^", false},       {latin2, U'\u2191', "^", false},     {latin2, U'\u00A7', "\xA7", true},
      {unknown, U'\u017C', "z", false},     {unknown, U'A', "A", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(sent(c.charset, c.glyph), c.bytes)
        << c.charset.name() << " U+" << std::hex << static_cast<unsigned>(c.glyph);
    EXPECT_EQ(c.charset.has(c.glyph), c.itself)
        << c.charset.name() << " U+" << std::hex << static_cast<unsigned>(c.glyph);
  }
}

TEST(TerminalCharset, EveryCharacterOfTheScreenIsOneCharacterOfTheSet) {
  // Whatever the screen holds, each cell is sent as one printable character
  // of the set, a cell's width, and none as '?' but '?' itself.
  const TerminalCharset latin2("ISO-8859-2"), ascii("ANSI_X3.4-1968"), unknown("NO-SUCH-SET");
  const auto printable_ascii = [](unsigned char c) { return c >= 0x20 && c < 0x7F; };
  const auto printable_latin2 = [](unsigned char c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; };
  struct Case {
    const TerminalCharset& charset;
    bool (*printable)(unsigned char);
  };
  const Case cases[] = {{latin2, printable_latin2}, {ascii, printable_ascii}, {unknown, printable_ascii}};
  for (const Case& c : cases) {
    for (int byte = 0; byte < 256; ++byte) {
      const std::string bytes = sent(c.charset, cp852_glyph(static_cast<std::uint8_t>(byte)));
      ASSERT_EQ(bytes.size(), 1u) << c.charset.name() << " byte " << byte << " sent as '" << bytes << "'";
      EXPECT_TRUE(c.printable(static_cast<unsigned char>(bytes[0])))
          << c.charset.name() << " byte " << byte << " sent as " << int{static_cast<unsigned char>(bytes[0])};
      EXPECT_TRUE(bytes != "?" || byte == '?') << c.charset.name() << " byte " << byte << " has no look-alike";
    }
  }
}

TEST(TerminalCharset, KeysTypedInTheSetBecomeCodePage852) {
  struct Case {
    const char* charset;
    std::string typed;
    std::vector<std::uint8_t> keys;
  };
  const Case cases[] = {
      // Ł, ó, d, ź in ISO-8859-2.
      {"ISO-8859-2",
       "\xA3\xF3"
       "d\xBC",
       {0x9D, 0xA2, 'd', 0xAB}},
      // A terminal in an ASCII locale that types UTF-8 all the same.
      {"ANSI_X3.4-1968", "\xC5\x81\xC3\xB3", {0x9D, 0xA2}},
      {"UTF-8", "\xC5\x9B", {0x98}},
  };
  for (const Case& c : cases) {
    KeyParser parser;
    parser.set_high_bytes(TerminalCharset(c.charset).typed_bytes());
    parser.feed(c.typed, 0);
    std::vector<std::uint8_t> keys;
    while (const auto key = parser.next(1000)) keys.push_back(key->code);
    EXPECT_EQ(keys, c.keys) << c.charset;
  }
}

TEST(TerminalCharset, TheScreenAndTheFinalScreenAreSentInTheSet) {
  TextScreen screen;
  for (char c : std::string("Otrzyma\x88"
                            "e\x98 dost \xC9\xCD\xBB"))
    screen.put_direct(static_cast<std::uint8_t>(c));
  const TerminalFrame frame = text_frame(screen);
  ScreenRenderer latin2(ColourMode::Basic16, TerminalCharset("ISO-8859-2"));
  EXPECT_NE(latin2.render(frame).find("Otrzyma\xB3"
                                      "e\xB6 dost +=+"),
            std::string::npos);
  EXPECT_NE(final_screen(frame, ColourMode::Basic16, TerminalCharset("ANSI_X3.4-1968")).find("Otrzymales dost +=+"),
            std::string::npos);
}

}  // namespace
}  // namespace symulacje
