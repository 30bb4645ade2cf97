// The graphics surface in character cells: each cell an upper half block
// whose foreground is the upper pixel and background the lower, over the
// surface shrunk so that no lit pixel is lost.
#pragma once

#include <cstdint>
#include <vector>

#include "core/framebuffer.hpp"
#include "core/text_screen.hpp"
#include "devices/terminal/terminal_frame.hpp"

namespace symulacje {

struct ColourGrid {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;  // row by row
  std::uint8_t at(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

// The surface at width x height (at most its own size). Each pixel of the
// result stands for a block of the surface and takes its most frequent
// colour other than black (the higher colour number on a tie), black only
// when the whole block is black: a line one pixel wide always stays.
ColourGrid shrink(const Framebuffer& fb, int width, int height);

// The surface as 80x25 half-block cells (80x50 pixels); a cell whose two
// halves have one colour is a blank in that colour. A text-screen cell
// whose character stands unchanged on the surface is shown as that
// character instead, in the same place of the text grid, since text shrunk
// to half blocks cannot be read.
TerminalFrame half_block_frame(const Framebuffer& fb, const TextScreen& text);

}  // namespace symulacje
