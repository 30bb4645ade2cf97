#include "devices/picture/text_picture.hpp"

#include "devices/picture/font8x16.hpp"

namespace symulacje {

TextCells cells_of(const TextScreen& screen) {
  TextCells cells;
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column)
      cells[static_cast<std::size_t>(row * TextScreen::kColumns + column)] = screen.at(column, row);
  return cells;
}

void TextPicture::draw(const TextCells& cells, bool blink_visible, std::optional<CellPosition> cursor) {
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const Cell cell = cells[static_cast<std::size_t>(row * TextScreen::kColumns + column)];
      // Bit 7 is blink, not a bright background: the background has eight colours.
      const std::uint8_t background = (cell.attr >> 4) & 0x07;
      const bool hidden = (cell.attr & 0x80) && !blink_visible;
      const std::uint8_t foreground = hidden ? background : cell.attr & 0x0F;
      const bool under_cursor = cursor && cursor->column == column && cursor->row == row;
      // What the cell's pixels depend on; a cell drawn so already stays.
      const std::uint32_t look = 0x80000000u | (std::uint32_t{cell.ch} << 16) | (std::uint32_t{foreground} << 8) |
                                 (std::uint32_t{background} << 4) | (under_cursor ? 1u : 0u);
      std::uint32_t& drawn = drawn_[static_cast<std::size_t>(row * TextScreen::kColumns + column)];
      if (drawn == look) continue;
      drawn = look;
      const Glyph8x16& glyph = glyph8x16(cell.ch);
      std::uint8_t* out = &pixels_[static_cast<std::size_t>(row * kCellHeight * kWidth + column * kCellWidth)];
      for (int y = 0; y < kCellHeight; ++y, out += kWidth) {
        const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kCellWidth; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
        // The cursor takes the colour of the character under it, as the hardware drew it.
        if (under_cursor && y >= kCursorTop && y <= kCursorBottom)
          for (int x = 0; x < kCellWidth; ++x) out[x] = cell.attr & 0x0F;
      }
    }
  }
}

void TextPicture::draw(const TextScreen& screen, bool blink_visible, bool cursor_visible) {
  std::optional<CellPosition> cursor;
  if (cursor_visible) cursor = CellPosition{screen.cursor_column(), screen.cursor_row()};
  draw(cells_of(screen), blink_visible, cursor);
}

bool has_blinking_cells(const TextScreen& screen) {
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column)
      if (screen.at(column, row).attr & 0x80) return true;
  return false;
}

}  // namespace symulacje
