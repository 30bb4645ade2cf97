// What the terminal is to show at its top left: a grid of cells (80x25 for
// the text screen, a whole multiple of that for a half-block picture), each
// a character with its colours, and the cursor. Text screens and pictures
// both become one of these, so one renderer draws and diffs them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text_screen.hpp"

namespace symulacje {

struct TerminalCell {
  char32_t glyph = U' ';
  std::uint8_t foreground = 7;  // 0..15
  std::uint8_t background = 0;  // 0..15
  bool blink = false;
  bool operator==(const TerminalCell&) const = default;
};

struct TerminalFrame {
  // The text screen's size, and the smallest terminal a run can use.
  static constexpr int kColumns = TextScreen::kColumns;
  static constexpr int kRows = TextScreen::kRows;

  TerminalFrame() : TerminalFrame(kColumns, kRows) {}
  TerminalFrame(int width, int height)
      : columns(width), rows(height), cells(static_cast<std::size_t>(width * height)) {}

  int columns;
  int rows;
  std::vector<TerminalCell> cells;  // row by row
  int cursor_column = 0;
  int cursor_row = 0;
  bool cursor_visible = false;

  TerminalCell& at(int column, int row) { return cells[static_cast<std::size_t>(row * columns + column)]; }
  const TerminalCell& at(int column, int row) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
  bool operator==(const TerminalFrame&) const = default;
};

// Whether two cells look the same: a blank shows its background and blink
// but no foreground, so blanks that differ only in that colour are alike.
inline bool looks_same(const TerminalCell& a, const TerminalCell& b) {
  return a.glyph == b.glyph && a.background == b.background && a.blink == b.blink &&
         (a.glyph == U' ' || a.foreground == b.foreground);
}

// One cell of the text screen as the terminal shows it.
TerminalCell terminal_cell(Cell cell);
// The text screen with its cursor.
TerminalFrame text_frame(const TextScreen& screen);

}  // namespace symulacje
