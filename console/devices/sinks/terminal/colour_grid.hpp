// The graphics surface as a grid of colour numbers, shrunk so that no lit
// pixel is lost: what sixel and kitty pictures are made from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/framebuffer.hpp"

namespace symulacje {

struct ColourGrid {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;  // row by row
  std::uint8_t at(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

// The colour a block of pixels shows when shrunk, from how many of its
// pixels have each colour: the most frequent colour other than black (the
// higher colour number on a tie), black only when nothing else is there,
// so that a line one pixel wide always stays.
std::uint8_t pooled_colour(const std::array<int, 16>& count);

// The surface at width x height (at most its own size), each pixel of the
// result standing for a block of the surface and taking its pooled colour.
ColourGrid shrink(const Framebuffer& fb, int width, int height);

}  // namespace symulacje
