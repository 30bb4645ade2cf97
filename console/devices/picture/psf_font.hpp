// Linux console fonts (PSF version 1 and 2) with their Unicode tables, read
// at build time to make the 8x16 text font.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace symulacje {

struct PsfFont {
  int width = 0;
  int height = 0;
  // Each glyph: `height` rows of (width + 7) / 8 bytes, the leftmost pixel
  // in the top bit of a row's first byte.
  std::vector<std::vector<std::uint8_t>> glyphs;
  // The glyph that shows a character; the first glyph listed for it wins.
  std::map<char32_t, std::size_t> glyph_of;

  const std::vector<std::uint8_t>* find(char32_t cp) const {
    const auto it = glyph_of.find(cp);
    return it == glyph_of.end() ? nullptr : &glyphs[it->second];
  }
};

// Parses an uncompressed PSF file. A font without a Unicode table has no
// characters to look up, so it is refused like a damaged one.
std::optional<PsfFont> parse_psf(std::string_view data, std::string& error);

}  // namespace symulacje
