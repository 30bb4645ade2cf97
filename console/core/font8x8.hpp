#pragma once
#include <array>
#include <cstdint>
namespace symulacje {
using Glyph8x8 = std::array<std::uint8_t, 8>;
// Rows of the glyph for a code page 852 byte, top row first; bit 7 is the leftmost pixel.
const Glyph8x8& glyph8x8(std::uint8_t ch);
}  // namespace symulacje
