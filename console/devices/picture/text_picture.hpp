// The text screen as the old screen's text mode drew it: 80x25 cells of
// 8x16 pixels, foreground and background from each cell's attribute,
// blinking cells and the underline cursor. The window and the page show it;
// a tool renders text snapshots with it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/text_screen.hpp"

namespace symulacje {

// The cells of a text screen, row by row.
using TextCells = std::array<Cell, TextScreen::kColumns * TextScreen::kRows>;

struct CellPosition {
  int column = 0;
  int row = 0;
  bool operator==(const CellPosition&) const = default;
};

class TextPicture {
 public:
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;
  static constexpr int kWidth = TextScreen::kColumns * kCellWidth;  // 640
  static constexpr int kHeight = TextScreen::kRows * kCellHeight;   // 400
  // The cursor is an underline over these pixel rows of its cell.
  static constexpr int kCursorTop = 13;
  static constexpr int kCursorBottom = 14;

  // One cell. `blink_visible`: whether blinking characters show in this
  // phase; `under_cursor`: whether the cursor shows on it now.
  void draw_cell(int column, int row, Cell cell, bool blink_visible, bool under_cursor);
  // Every cell of the screen; `cursor_visible`: whether the screen's
  // cursor shows in this phase.
  void draw(const TextScreen& screen, bool blink_visible, bool cursor_visible);
  // Every cell, the cursor where it shows in this phase, if it does.
  void draw(const TextCells& cells, bool blink_visible, std::optional<CellPosition> cursor);

  // Colour numbers, row by row.
  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }

 private:
  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
};

// Whether any cell of the screen blinks.
bool has_blinking_cells(const TextScreen& screen);

}  // namespace symulacje
