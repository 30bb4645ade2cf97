// The 16 colours of the screen in the colour sequences a terminal takes.
#pragma once

#include <cstdint>
#include <string>

#include "core/palette.hpp"

namespace symulacje {

enum class ColourMode {
  Direct,      // 24-bit colour: the palette exactly
  Palette256,  // the nearest of the 256-colour palette
  Basic16,     // the terminal's own 16 colours
  Console8,    // the Linux console: 16 foregrounds, but bright backgrounds show dark
};

// Whether a terminal in this mode shows colours 8 to 15 as backgrounds.
inline bool bright_backgrounds(ColourMode mode) { return mode != ColourMode::Console8; }

// What the terminal takes, from the values of COLORTERM and TERM (either may
// be null): direct colour when COLORTERM says so, the 16 basic colours for
// terminals known to have no more (the Linux console with only 8 background
// colours), the 256-colour palette otherwise.
ColourMode colour_mode_for(const char* colorterm, const char* term);

// The 256-colour palette entry nearest to a colour, from entries 16 to 255
// (entries 0 to 15 are the user's theme, not fixed colours).
std::uint8_t nearest_256(Rgb colour);
// The number a terminal gives a colour of the screen's numbering: the two
// number red, green and blue in opposite bit orders (1 is blue here, 4 in
// ANSI). Bright colours 8 to 15 keep their offset of 8. A bright background
// in Console8 is sent as its dark counterpart, which is what that terminal
// shows anyway.
int ansi_number(int colour);

// A complete graphic rendition: every attribute reset, then the foreground
// and background colours (0 to 15 each) and blink.
void append_rendition(std::string& out, int foreground, int background, bool blink, ColourMode mode);
// One colour's parameters of a rendition, without the introducer: "38;5;130"
// for a foreground, "48;2;0;0;0" for a background and so on.
void append_colour(std::string& out, int colour, bool background, ColourMode mode);

}  // namespace symulacje
