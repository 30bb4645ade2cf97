/*
 * Draws text cells into a buffer of colour numbers, one byte a pixel. Both forms of `draw` go
 * through every cell and leave the pixels to `draw_cell`, which can also be called alone to renew
 * a single cell. The caller works out the blink and cursor phases; nothing here looks at the time.
 */
#include "devices/picture/text_picture.hpp"

#include "devices/picture/font8x16.hpp"

namespace symulacje {

void TextPicture::draw_cell(int column, int row, Cell cell, bool blink_visible, bool under_cursor) {
  // Bit 7 is blink, not a bright background: the background has eight colours.
  const std::uint8_t background = (cell.attr >> 4) & 0x07;
  const bool hidden = (cell.attr & 0x80) && !blink_visible;
  // Hiding paints the character in its background colour. The cursor below reads the attribute
  // instead, so it keeps its colour over a hidden character.
  const std::uint8_t foreground = hidden ? background : cell.attr & 0x0F;
  const Glyph8x16& glyph = glyph8x16(cell.ch);
  // First pixel of the cell: column 2, row 1 gives 1 * 16 * 640 + 2 * 8 = 10256.
  std::uint8_t* out = &pixels_[static_cast<std::size_t>(row * kCellHeight * kWidth + column * kCellWidth)];
  for (int y = 0; y < kCellHeight; ++y, out += kWidth) {
    const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
    // x = 0 tests bit 7, so a glyph row of 0xC0 sets the two leftmost pixels.
    for (int x = 0; x < kCellWidth; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
    // The cursor takes the colour of the character under it, as the hardware drew it.
    if (under_cursor && y >= kCursorTop && y <= kCursorBottom)
      for (int x = 0; x < kCellWidth; ++x) out[x] = cell.attr & 0x0F;
  }
}

void TextPicture::draw(const TextScreen& screen, bool blink_visible, bool cursor_visible) {
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column)
      draw_cell(column, row, screen.at(column, row), blink_visible,
                cursor_visible && column == screen.cursor_column() && row == screen.cursor_row());
}

void TextPicture::draw(const TextCells& cells, bool blink_visible, std::optional<CellPosition> cursor) {
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column)
      draw_cell(column, row, cells[static_cast<std::size_t>(row * TextScreen::kColumns + column)], blink_visible,
                cursor && cursor->column == column && cursor->row == row);
}

bool has_blinking_cells(const TextScreen& screen) {
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column)
      if (screen.at(column, row).attr & 0x80) return true;
  return false;
}

}  // namespace symulacje
