#include "core/painter.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/font8x8.hpp"

namespace symulacje {

void Painter::reset() {
  fb_.clear(0);
  colour_ = 15;
  thickness_ = 1;
  fill_colour_ = 15;
}

void Painter::set_line_style(int /*style*/, unsigned /*pattern*/, int thickness) {
  thickness_ = thickness == 3 ? 3 : 1;
}

void Painter::set_fill_style(int pattern, int colour) {
  fill_colour_ = pattern == 0 ? 0 : static_cast<std::uint8_t>(colour & 15);
}

void Painter::thick_point(long x, long y, bool spread_vertically) {
  if (thickness_ == 1) {
    if (x >= 0 && y >= 0 && x < Framebuffer::kWidth && y < Framebuffer::kHeight)
      fb_.set(static_cast<int>(x), static_cast<int>(y), colour_);
    return;
  }
  // A thick line widens across its main direction: a horizontal line grows
  // one pixel up and down, a vertical one left and right.
  for (long d = -1; d <= 1; ++d) {
    const long px = spread_vertically ? x : x + d;
    const long py = spread_vertically ? y + d : y;
    if (px >= 0 && py >= 0 && px < Framebuffer::kWidth && py < Framebuffer::kHeight)
      fb_.set(static_cast<int>(px), static_cast<int>(py), colour_);
  }
}

void Painter::line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  // Bresenham from the first end point to the second, both drawn. Steps are
  // at most 65535, so clipping point by point is cheap enough.
  long x = x1, y = y1;
  const long dx = std::labs(static_cast<long>(x2) - x1), dy = std::labs(static_cast<long>(y2) - y1);
  const long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool mostly_horizontal = dx >= dy;
  long error = dx - dy;
  for (;;) {
    thick_point(x, y, mostly_horizontal);
    if (x == x2 && y == y2) break;
    const long e2 = 2 * error;
    if (e2 > -dy) {
      error -= dy;
      x += sx;
    }
    if (e2 < dx) {
      error += dx;
      y += sy;
    }
  }
}

void Painter::bar(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
  const int l = std::max<int>(std::min(left, right), 0);
  const int r = std::min<int>(std::max(left, right), Framebuffer::kWidth - 1);
  const int t = std::max<int>(std::min(top, bottom), 0);
  const int b = std::min<int>(std::max(top, bottom), Framebuffer::kHeight - 1);
  if (l <= r && t <= b) fb_.fill_rect(l, t, r, b, fill_colour_);
}

void Painter::circle(std::int16_t cx, std::int16_t cy, std::int16_t radius) {
  if (radius < 0) return;
  const int first = thickness_ == 3 ? std::max(radius - 1, 0) : radius;
  const int last = thickness_ == 3 ? radius + 1 : radius;
  for (int r = first; r <= last; ++r) {
    // Midpoint circle: one octant computed, eight mirrored.
    long x = r, y = 0, error = 1 - r;
    while (x >= y) {
      const long points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
      for (const auto& p : points) {
        const long px = cx + p[0], py = cy + p[1];
        if (px >= 0 && py >= 0 && px < Framebuffer::kWidth && py < Framebuffer::kHeight)
          fb_.set(static_cast<int>(px), static_cast<int>(py), colour_);
      }
      ++y;
      if (error < 0) {
        error += 2 * y + 1;
      } else {
        --x;
        error += 2 * (y - x) + 1;
      }
    }
  }
}

void Painter::put_pixel(std::int16_t x, std::int16_t y, int colour) {
  fb_.set(x, y, static_cast<std::uint8_t>(colour & 15));
}

void Painter::text(std::int16_t x, std::int16_t y, std::string_view text) {
  const std::uint16_t number = fb_.add_text(SurfaceText{.source = TextSource::Graphics,
                                                        .x = x,
                                                        .y = y,
                                                        .text = std::string(text),
                                                        .colour = colour_,
                                                        .background = std::nullopt});
  long left = x;
  for (char c : text) {
    const Glyph8x8& glyph = glyph8x8(static_cast<std::uint8_t>(c));
    // Far off the surface a coordinate may not fit an int; it is clipped
    // all the same.
    const int column = static_cast<int>(std::clamp<long>(left, -8, Framebuffer::kWidth));
    for (int row = 0; row < 8; ++row)
      fb_.set_text_bits(column, y + row, glyph[static_cast<std::size_t>(row)], colour_, number);
    left += 8;
  }
}

void Painter::text_cell(int column, int row, Cell cell) {
  const Glyph8x8& glyph = glyph8x8(cell.ch);
  const std::uint8_t foreground = cell.attr & 0x0F;
  const std::uint8_t background = (cell.attr >> 4) & 0x07;
  bool lit = false;
  for (std::uint8_t bits : glyph) lit = lit || bits != 0;
  // A cell with nothing to read (a blank, or a character in its own
  // background colour) is only its colour on the surface: one block.
  if (!lit || foreground == background) {
    fb_.fill_rect(column * kCellWidth, row * kCellHeight, (column + 1) * kCellWidth - 1, (row + 1) * kCellHeight - 1,
                  background);
    return;
  }
  const std::uint16_t number = fb_.add_text(SurfaceText{.source = TextSource::Console,
                                                        .x = column * kCellWidth,
                                                        .y = row * kCellHeight,
                                                        .text = std::string(1, static_cast<char>(cell.ch)),
                                                        .colour = foreground,
                                                        .background = background});
  // The 8x8 glyph doubled in height fills the 8x16 cell.
  std::array<std::uint8_t, kCellWidth * kCellHeight> colours;
  for (std::size_t y = 0; y < glyph.size(); ++y) {
    std::uint8_t* first = colours.data() + 2 * y * kCellWidth;
    for (std::size_t x = 0; x < kCellWidth; ++x) first[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
    std::copy_n(first, kCellWidth, first + kCellWidth);
  }
  fb_.set_text_block(column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight, colours.data(), number);
}

}  // namespace symulacje
