/*
 * Reduces the surface to a grid of colour numbers: shrink divides it into blocks and counts the
 * colours in each, and pooled_colour picks the one to show. At full size the pixels are copied
 * without counting.
 */
#include "devices/sinks/terminal/colour_grid.hpp"

#include <array>

namespace symulacje {

std::uint8_t pooled_colour(const std::array<int, 16>& count) {
  std::uint8_t best = 0;
  int best_count = 0;
  // Black is left out of the contest, and rising order with >= gives ties to the higher number: 60
  // black, 2 of colour 4 and 2 of colour 12 give 12.
  for (std::uint8_t c = 1; c < 16; ++c)
    if (count[c] > 0 && count[c] >= best_count) {
      best = c;
      best_count = count[c];
    }
  return best;
}

ColourGrid shrink(const Framebuffer& fb, int width, int height) {
  ColourGrid grid;
  grid.width = width;
  grid.height = height;
  if (width == Framebuffer::kWidth && height == Framebuffer::kHeight) {
    grid.colours.assign(fb.data(), fb.data() + Framebuffer::kWidth * Framebuffer::kHeight);
    return grid;
  }
  grid.colours.assign(static_cast<std::size_t>(width * height), 0);
  for (int gy = 0; gy < height; ++gy) {
    // Each block ends where the next begins, so no row is skipped or counted twice: 7 rows shrunk
    // to 3 would split as 0-1, 2-3 and 4-6.
    const int y0 = gy * Framebuffer::kHeight / height;
    const int y1 = (gy + 1) * Framebuffer::kHeight / height;
    for (int gx = 0; gx < width; ++gx) {
      const int x0 = gx * Framebuffer::kWidth / width;
      const int x1 = (gx + 1) * Framebuffer::kWidth / width;
      std::array<int, 16> count{};
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = fb.data() + y * Framebuffer::kWidth;
        for (int x = x0; x < x1; ++x) ++count[row[x] & 15];
      }
      grid.colours[static_cast<std::size_t>(gy * width + gx)] = pooled_colour(count);
    }
  }
  return grid;
}

}  // namespace symulacje
