/*
 * Shows the graphics surface in terminal cells, each split into an upper and a lower half with a
 * colour of its own. half_block_frame() has shrink() reduce the surface to one colour per half,
 * builds the blocks from that, and then puts real characters over them wherever the text screen's
 * character still stands on the surface untouched. The text pass must come second, since it
 * replaces finished cells.
 */
#include "devices/terminal/half_blocks.hpp"

#include <array>

#include "core/font8x8.hpp"
#include "core/painter.hpp"

namespace symulacje {
namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';

// Whether the cell's character is drawn on the surface exactly as the
// console drew it there, and has something to read.
bool cell_stands_on_surface(const Framebuffer& fb, int column, int row, Cell cell) {
  const Glyph8x8& glyph = glyph8x8(cell.ch);
  const std::uint8_t foreground = cell.attr & 0x0F;
  // Three bits only: attribute 0x1E is colour 14 on 1, and 0x9E has the same background.
  const std::uint8_t background = (cell.attr >> 4) & 0x07;
  bool lit = false;
  for (std::uint8_t bits : glyph) lit = lit || bits != 0;
  // A blank glyph or equal colours leave nothing to read, so the cell stays graphics.
  if (!lit || foreground == background) return false;
  const int left = column * Painter::kCellWidth;
  const int top = row * Painter::kCellHeight;
  for (int y = 0; y < Painter::kCellHeight; ++y) {
    const std::uint8_t bits = glyph[static_cast<std::size_t>(y / 2)];
    for (int x = 0; x < Painter::kCellWidth; ++x)
      if (fb.at(left + x, top + y) != ((bits & (0x80 >> x)) ? foreground : background)) return false;
  }
  return true;
}

}  // namespace

ColourGrid shrink(const Framebuffer& fb, int width, int height) {
  ColourGrid grid;
  grid.width = width;
  grid.height = height;
  // At full size the pixels are copied as they are, without the counting below.
  if (width == Framebuffer::kWidth && height == Framebuffer::kHeight) {
    grid.colours.assign(fb.data(), fb.data() + Framebuffer::kWidth * Framebuffer::kHeight);
    return grid;
  }
  grid.colours.assign(static_cast<std::size_t>(width * height), 0);
  for (int gy = 0; gy < height; ++gy) {
    // Each block ends where the next begins, so no line is skipped or counted twice: 10 lines
    // shrunk to 4 rows start at 0, 2, 5 and 7 and end at 10.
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
      // Colour 0 wins only when the block holds nothing else, so thin lines survive: 60 pixels of
      // 0 and 2 of 7 give 7. On a tie the higher number wins, so 3 pixels each of 4 and 9 give 9.
      std::uint8_t best = 0;
      int best_count = 0;
      for (std::uint8_t c = 1; c < 16; ++c)
        if (count[c] > 0 && count[c] >= best_count) {
          best = c;
          best_count = count[c];
        }
      grid.colours[static_cast<std::size_t>(gy * width + gx)] = best;
    }
  }
  return grid;
}

TerminalFrame half_block_frame(const Framebuffer& fb, const TextScreen& text) {
  // Twice the rows, because grid rows 2 * row and 2 * row + 1 share a terminal cell.
  const ColourGrid grid = shrink(fb, TerminalFrame::kColumns, TerminalFrame::kRows * 2);
  TerminalFrame frame;
  for (int row = 0; row < TerminalFrame::kRows; ++row)
    for (int column = 0; column < TerminalFrame::kColumns; ++column) {
      const std::uint8_t upper = grid.at(column, 2 * row);
      const std::uint8_t lower = grid.at(column, 2 * row + 1);
      // Two equal halves are a blank in that colour: the same to see, and
      // plain text to whoever reads the screen back.
      frame.at(column, row) = TerminalCell{upper == lower ? U' ' : kUpperHalfBlock, upper, lower, false};
    }
  // The same column and row index both screens, so the text screen must not be larger than the
  // frame.
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const Cell cell = text.at(column, row);
      if (cell_stands_on_surface(fb, column, row, cell)) frame.at(column, row) = terminal_cell(cell);
    }
  frame.cursor_visible = false;
  return frame;
}

}  // namespace symulacje
