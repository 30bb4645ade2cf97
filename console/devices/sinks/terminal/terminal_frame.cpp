/*
 * Converts the text screen, cell by cell, into the frame that the renderer draws and compares.
 */
#include "devices/sinks/terminal/terminal_frame.hpp"

#include "core/cp852.hpp"

namespace symulacje {

TerminalCell terminal_cell(Cell cell) {
  // The attribute packs foreground in bits 0 to 3, background in 4 to 6 and blink in 7: 0x9E gives
  // foreground 14, background 1, blinking.
  return TerminalCell{cp852_glyph(cell.ch), static_cast<std::uint8_t>(cell.attr & 0x0F),
                      static_cast<std::uint8_t>((cell.attr >> 4) & 0x07), (cell.attr & 0x80) != 0};
}

TerminalFrame text_frame(const TextScreen& screen) {
  TerminalFrame frame;
  for (int row = 0; row < TerminalFrame::kRows; ++row)
    for (int column = 0; column < TerminalFrame::kColumns; ++column)
      frame.at(column, row) = terminal_cell(screen.at(column, row));
  frame.cursor_column = screen.cursor_column();
  frame.cursor_row = screen.cursor_row();
  frame.cursor_visible = true;
  return frame;
}

}  // namespace symulacje
