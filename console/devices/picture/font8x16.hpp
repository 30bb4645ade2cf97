// The text font of the window and the page: 16 rows of 8 pixels for every
// code page 852 byte, as the old screen's text mode drew its cells. The
// table is generated at build time from Linux console fonts.
#pragma once

#include <array>
#include <cstdint>

namespace symulacje {

// Top row first; bit 7 is the leftmost pixel.
using Glyph8x16 = std::array<std::uint8_t, 16>;

const Glyph8x16& glyph8x16(std::uint8_t ch);

}  // namespace symulacje
