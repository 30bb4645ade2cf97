/*
 * Turns the screen's colour numbers into the parameters of terminal colour sequences. A mode is
 * chosen first from the environment values; append_rendition then builds a whole sequence from two
 * calls of append_colour, which goes by that mode through the palette, a table of nearest entries
 * or the ANSI numbering. That table is the only state kept between calls.
 */
#include "devices/sinks/terminal/colours.hpp"

#include <array>
#include <string_view>

namespace symulacje {
namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// Takes 16 to 255; a lower index would reach before the start of the levels. Index 130 is 114 in
// the cube, so levels 3, 1 and 0: (175, 95, 0).
Rgb entry_256(int index) {
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i / 36)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i / 6 % 6)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i % 6)])};
}

// Squared, as the distances are only compared with each other.
int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

void append_colour(std::string& out, int colour, bool background, ColourMode mode) {
  switch (mode) {
    case ColourMode::Direct: {
      const Rgb rgb = kPalette[static_cast<std::size_t>(colour & 15)];
      out += background ? "48;2;" : "38;2;";
      append_number(out, rgb.r);
      out += ';';
      append_number(out, rgb.g);
      out += ';';
      append_number(out, rgb.b);
      break;
    }
    case ColourMode::Palette256: {
      // Filled on first use and then kept, since each entry takes a search through the whole
      // palette.
      static const std::array<std::uint8_t, 16> nearest = [] {
        std::array<std::uint8_t, 16> table{};
        for (std::size_t c = 0; c < table.size(); ++c) table[c] = nearest_256(kPalette[c]);
        return table;
      }();
      out += background ? "48;5;" : "38;5;";
      append_number(out, nearest[static_cast<std::size_t>(colour & 15)]);
      break;
    }
    case ColourMode::Basic16:
    case ColourMode::Console8: {
      const int ansi = ansi_number(colour & 15);
      // Colour 9 is ANSI 12: 94 as a foreground, 104 as a background in Basic16, but 44 in
      // Console8.
      const bool bright = ansi >= 8 && (!background || mode == ColourMode::Basic16);
      const int base = bright ? (background ? 100 : 90) : (background ? 40 : 30);
      append_number(out, base + (ansi & 7));
      break;
    }
  }
}

ColourMode colour_mode_for(const char* colorterm, const char* term) {
  if (colorterm != nullptr) {
    const std::string_view value = colorterm;
    if (value == "truecolor" || value == "24bit") return ColourMode::Direct;
  }
  if (term != nullptr) {
    const std::string_view value = term;
    // On a name shorter than the prefix, substr gives what there is and does not throw.
    if (value == "linux" || value.substr(0, 6) == "linux-") return ColourMode::Console8;
    if (value == "ansi" || value == "cons25" || value == "dumb" || value.substr(0, 2) == "vt")
      return ColourMode::Basic16;
  }
  return ColourMode::Palette256;
}

std::uint8_t nearest_256(Rgb colour) {
  int best = 16;
  // Of equally near entries the lowest is kept.
  for (int i = 17; i < 256; ++i)
    if (distance(entry_256(i), colour) < distance(entry_256(best), colour)) best = i;
  return static_cast<std::uint8_t>(best);
}

int ansi_number(int colour) {
  // Bit 0 is blue on the screen and red in ANSI; bit 2 the other way round.
  return (colour & 8) | ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

void append_rendition(std::string& out, int foreground, int background, bool blink, ColourMode mode) {
  out += "\x1b[0;";
  append_colour(out, foreground, false, mode);
  out += ';';
  append_colour(out, background, true, mode);
  if (blink) out += ";5";
  out += 'm';
}

}  // namespace symulacje
