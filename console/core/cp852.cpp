// Code page 852 and Unicode, both ways.
#include "core/cp852.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace symulacje {
namespace {

// Unicode of the bytes 0x80..0xFF.
// clang-format off
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};
// clang-format on

// What the screen shows for the control bytes 0x01..0x1F (0x00 is blank).
// clang-format off
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// clang-format on

struct Reverse {
  // Pairs of code point and byte. The code point comes first because pairs compare by their first
  // member first, so sorting orders the table for the binary search in unicode_to_cp852.
  std::array<std::pair<char32_t, std::uint8_t>, 128> entries{};
  constexpr Reverse() {
    for (std::size_t i = 0; i < 128; ++i) entries[i] = {kHigh[i], static_cast<std::uint8_t>(0x80 + i)};
    std::sort(entries.begin(), entries.end());
  }
};
// Built and sorted at compile time, so lookups need no start-up step and work even during static
// initialization.
constexpr Reverse kReverse;

}  // namespace

char32_t cp852_to_unicode(std::uint8_t byte) { return byte < 0x80 ? char32_t{byte} : kHigh[byte - 0x80]; }

// For display only: unicode_to_cp852 does not undo it. Byte 0x15 shows U+00A7, for instance, but
// that character converts back to 0xF5, and the picture of 0x01 has no byte at all.
char32_t cp852_glyph(std::uint8_t byte) {
  if (byte == 0x00) return U' ';
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte == 0x7F) return U'\u2302';
  if (byte == 0xFF) return U' ';  // no-break space
  return cp852_to_unicode(byte);
}

std::optional<std::uint8_t> unicode_to_cp852(char32_t cp) {
  // ASCII and control codes must be answered here, since the table holds only the upper half.
  if (cp < 0x80) return static_cast<std::uint8_t>(cp);
  const auto& e = kReverse.entries;
  // The zero byte sorts before every stored one (0x80 and up), so the search lands on the entry
  // for cp itself if there is one. U+0104, at index 36 of kHigh, gives 0xA4.
  auto it = std::lower_bound(e.begin(), e.end(), std::pair<char32_t, std::uint8_t>{cp, 0});
  if (it != e.end() && it->first == cp) return it->second;
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+0142 becomes 0xC5 0x82: the top bits, 5, go into the lead byte and the low six, 2, into
    // the next.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp852_to_utf8(std::string_view bytes) {
  std::string out;
  // A lower bound: bytes from 0x80 up take two or three bytes each in UTF-8, so the string may
  // still grow.
  out.reserve(bytes.size());
  for (char c : bytes) append_utf8(out, cp852_to_unicode(static_cast<std::uint8_t>(c)));
  return out;
}

Utf8Step decode_utf8(std::string_view in) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(in[i]); };
  if (in.empty()) return {0, 0, false};
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length;
  char32_t cp;
  char32_t min;
  // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII. They fall
  // through to the invalid case with stray continuation bytes and leads above 0xF4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    min = 0x10000;
  } else
    return {lead, 1, false};
  // Length is tested before the continuation bytes, so 0xE2 0x41 alone also counts as incomplete.
  // A caller with no more input must deal with used = 0 itself, or it would not advance.
  if (in.size() < length) return {lead, 0, false};  // incomplete: wait for more
  for (std::size_t i = 1; i < length; ++i) {
    // Only the lead is consumed, so the offending byte gets its own step: 0xC5 0x41 gives an
    // invalid 0xC5, then a valid 'A'.
    if ((byte(i) & 0xC0) != 0x80) return {lead, 1, false};
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Refuses what the lead byte alone cannot rule out: overlong forms (0xE0 0x80 0x80 gives 0),
  // surrogates (0xED 0xA0 0x80 gives 0xD800) and values past the end of Unicode (0xF4 0x90 0x80
  // 0x80 gives 0x110000).
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {lead, 1, false};
  return {cp, length, true};
}

}  // namespace symulacje
