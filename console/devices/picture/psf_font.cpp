/*
 * Reads a font according to the magic number at its start: version 1 with its four-byte header, or
 * version 2 with its sizes in a longer one. Both ways check the sizes first, then copy the glyphs,
 * then read the Unicode table, which needs the glyph count to know when it is complete. A failure
 * leaves its reason in `error` and returns no font.
 */
#include "devices/picture/psf_font.hpp"

#include "core/cp852.hpp"

namespace symulacje {
namespace {

// Least significant byte first: bytes 01 02 00 00 give 0x201 = 513. The cast keeps a byte above
// 0x7F from turning negative.
std::uint32_t le32(std::string_view d, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint16_t le16(std::string_view d, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8));
}

// The caller has already checked that all the glyphs lie within the data.
void read_glyphs(std::string_view d, std::size_t offset, std::size_t count, std::size_t size, PsfFont& font) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view g = d.substr(offset + i * size, size);
    font.glyphs.emplace_back(g.begin(), g.end());
  }
}

// Version 1: 16-bit little-endian code points per glyph, 0xFFFE starts the
// glyph's combining sequences (skipped: a cell shows one character), 0xFFFF
// ends the glyph's entry.
bool read_psf1_table(std::string_view table, PsfFont& font) {
  std::size_t glyph = 0;
  bool in_sequences = false;
  for (std::size_t at = 0; at + 1 < table.size() && glyph < font.glyphs.size(); at += 2) {
    const std::uint16_t u = le16(table, at);
    if (u == 0xFFFF) {
      ++glyph;
      in_sequences = false;
    } else if (u == 0xFFFE) {
      in_sequences = true;
    } else if (!in_sequences) {
      // `emplace` keeps an entry already there, which is how the first glyph listed for a
      // character wins.
      font.glyph_of.emplace(char32_t{u}, glyph);
    }
  }
  // Each glyph needs its end mark, even one that lists no character; bytes after the last mark are
  // ignored.
  return glyph == font.glyphs.size();
}

// Version 2: UTF-8 characters per glyph, 0xFE starts the sequences, 0xFF
// ends the entry.
bool read_psf2_table(std::string_view table, PsfFont& font) {
  std::size_t glyph = 0;
  bool in_sequences = false;
  std::size_t at = 0;
  while (at < table.size() && glyph < font.glyphs.size()) {
    const auto byte = static_cast<unsigned char>(table[at]);
    // 0xFF and 0xFE never occur in UTF-8, so they can be tested for before decoding.
    if (byte == 0xFF) {
      ++glyph;
      in_sequences = false;
      ++at;
    } else if (byte == 0xFE) {
      in_sequences = true;
      ++at;
    } else {
      const Utf8Step step = decode_utf8(table.substr(at));
      // A step of 0 bytes would keep the loop on the same spot for ever.
      if (step.used == 0 || !step.valid) return false;
      if (!in_sequences) font.glyph_of.emplace(step.code_point, glyph);
      at += step.used;
    }
  }
  return glyph == font.glyphs.size();
}

}  // namespace

std::optional<PsfFont> parse_psf(std::string_view d, std::string& error) {
  PsfFont font;
  if (d.size() >= 4 && static_cast<unsigned char>(d[0]) == 0x36 && static_cast<unsigned char>(d[1]) == 0x04) {
    const unsigned mode = static_cast<unsigned char>(d[2]);
    const std::size_t size = static_cast<unsigned char>(d[3]);
    // Bit 0 of the mode doubles the glyph count. With 256 glyphs of 16 rows, the table starts at 4
    // + 256 * 16 = 4100.
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    font.width = 8;
    font.height = static_cast<int>(size);
    if (!(mode & 0x06)) {
      error = "the font has no Unicode table";
      return std::nullopt;
    }
    if (d.size() < 4 + count * size) {
      error = "the font is cut short";
      return std::nullopt;
    }
    read_glyphs(d, 4, count, size, font);
    if (!read_psf1_table(d.substr(4 + count * size), font)) {
      error = "the font's Unicode table is damaged";
      return std::nullopt;
    }
    return font;
  }
  if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    const std::size_t header = le32(d, 8);
    const std::uint32_t flags = le32(d, 12);
    const std::size_t count = le32(d, 16);
    const std::size_t size = le32(d, 20);
    font.height = static_cast<int>(le32(d, 24));
    font.width = static_cast<int>(le32(d, 28));
    if (!(flags & 0x01)) {
      error = "the font has no Unicode table";
      return std::nullopt;
    }
    // A row takes whole bytes: an 8x16 glyph has 16 bytes, a 9x16 one 32. The glyphs start where
    // the header says it ends, which may be past byte 32.
    if (font.width <= 0 || font.height <= 0 || size != static_cast<std::size_t>((font.width + 7) / 8 * font.height) ||
        count > 65536 || header < 32 || d.size() < header + count * size) {
      error = "the font is damaged or cut short";
      return std::nullopt;
    }
    read_glyphs(d, header, count, size, font);
    if (!read_psf2_table(d.substr(header + count * size), font)) {
      error = "the font's Unicode table is damaged";
      return std::nullopt;
    }
    return font;
  }
  error = "not a PSF font";
  return std::nullopt;
}

}  // namespace symulacje
