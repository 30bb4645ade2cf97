/*
 * Checks the conversions between CP852 bytes, Unicode code points and UTF-8 text. Known pairs pin
 * the table in both directions, and a sweep of the 256 bytes shows that no two share a code point.
 * The UTF-8 decoder is then held to how many bytes it takes from good, broken and cut-off input.
 */
#include "core/cp852.hpp"

#include <gtest/gtest.h>

#include <set>

namespace symulacje {
namespace {

TEST(Cp852, PolishLettersAndBoxDrawingHaveTheirBytes) {
  struct Case {
    char32_t cp;
    std::uint8_t byte;
  };
  const Case cases[] = {{U'ó', 0xA2}, {U'ę', 0xA9}, {U'ł', 0x88}, {U'ś', 0x98}, {U'Ż', 0xBD},
                        {U'ź', 0xAB}, {U'Ą', 0xA4}, {U'╔', 0xC9}, {U'═', 0xCD}, {U'╗', 0xBB},
                        {U'║', 0xBA}, {U'╚', 0xC8}, {U'╝', 0xBC}, {U'A', 0x41}, {U'\t', 0x09}};
  for (const auto& c : cases) {
    EXPECT_EQ(unicode_to_cp852(c.cp), c.byte);
    EXPECT_EQ(cp852_to_unicode(c.byte), c.cp);
  }
  EXPECT_FALSE(unicode_to_cp852(U'€').has_value());
  EXPECT_FALSE(unicode_to_cp852(U'ñ').has_value());
}

TEST(Cp852, EveryByteRoundTripsAndGlyphsAreDistinctPrintables) {
  std::set<char32_t> glyphs;
  for (int b = 0; b < 256; ++b) {
    // An empty optional compares unequal to b, so a byte whose character has no way back fails
    // here too.
    EXPECT_EQ(unicode_to_cp852(cp852_to_unicode(static_cast<std::uint8_t>(b))), b);
    const char32_t g = cp852_glyph(static_cast<std::uint8_t>(b));
    EXPECT_GE(g, U' ') << b;
    if (b > 0x20 && b != 0xFF) {  // the control pictures repeat a few letters (§, ¶)
      EXPECT_TRUE(glyphs.insert(g).second) << b;
    }
  }
}

TEST(Cp852, Utf8ConversionAndDecoding) {
  EXPECT_EQ(cp852_to_utf8("kt\xA2rej \xC9\xCD\xBB"), "której ╔═╗");
  struct Case {
    std::string in;
    char32_t cp;
    std::size_t used;
    bool valid;
  };
  // clang-format off
  const Case cases[] = {
      {"a", U'a', 1, true},          {"\xC3\xB3", U'ó', 2, true},   {"\xE2\x95\x94", U'╔', 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xFF", 0xFF, 1, false},      {"\xC3", 0xC3, 0, false},      {"\xC3(", 0xC3, 1, false},
      {"\xC0\xAF", 0xC0, 1, false},  {"\xE0\x80\xAF", 0xE0, 1, false}, {"\xED\xA0\x80", 0xED, 1, false},
      {"\x80", 0x80, 1, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    // A sequence cut off by the end of the input, such as a lone C3, uses 0 bytes and its code
    // point goes unchecked. A broken one uses 1: C3 before a bracket yields 0xC3 and leaves the
    // bracket.
    const Utf8Step s = decode_utf8(c.in);
    EXPECT_EQ(s.used, c.used) << c.in;
    EXPECT_EQ(s.valid, c.valid) << c.in;
    if (c.used) {
      EXPECT_EQ(s.code_point, c.cp) << c.in;
    }
  }
}

}  // namespace
}  // namespace symulacje
