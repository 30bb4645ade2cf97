/*
 * Applies console output to a grid of cells, with one cursor kept in zero-based screen
 * coordinates. put_direct wraps and scrolls inside the window, while put_standard uses the whole
 * screen and ignores the window. Both write through set_cell and scroll through scroll_up, which
 * compare before they write, so the log is told only of cells or rows that differ.
 */
#include "core/text_screen.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace symulacje {

TextScreen& TextScreen::operator=(const TextScreen& other) {
  if (this == &other) return *this;
  // The log is not taken from `other`: later changes to this screen must still reach its own log.
  ChangeLog* const log = log_;
  cells_ = other.cells_;
  attribute_ = other.attribute_;
  left_ = other.left_;
  top_ = other.top_;
  right_ = other.right_;
  bottom_ = other.bottom_;
  cursor_column_ = other.cursor_column_;
  cursor_row_ = other.cursor_row_;
  log_ = log;
  if (log_ != nullptr) {
    // Every row is reported without comparing old cells with new.
    for (int row = 0; row < kRows; ++row) log_->cells(row, std::bitset<kColumns>().set());
    log_->cursor();
  }
  return *this;
}

void TextScreen::set_cell(int column, int row, Cell c) {
  const auto i = static_cast<std::size_t>(row * kColumns + column);
  if (cells_[i] != c) {
    cells_[i] = c;
    if (log_ != nullptr) log_->cell(column, row);
  }
}

void TextScreen::set_window(int left, int top, int right, int bottom) {
  // The corners count from 1 and are inclusive. A bad rectangle is ignored whole, so left_ <=
  // right_ and top_ <= bottom_ hold, as std::clamp in put_direct requires.
  if (left < 1 || left > right || right > kColumns || top < 1 || top > bottom || bottom > kRows) return;
  const CursorMoves moves(*this);
  left_ = left - 1;
  top_ = top - 1;
  right_ = right - 1;
  bottom_ = bottom - 1;
  cursor_column_ = left_;
  cursor_row_ = top_;
}

void TextScreen::clear_window() {
  const CursorMoves moves(*this);
  for (int row = top_; row <= bottom_; ++row) fill_row(row, left_, right_, Cell{' ', attribute_});
  cursor_column_ = left_;
  cursor_row_ = top_;
}

void TextScreen::go_to(int x, int y) {
  // x and y count from 1 at the window's corner: with left_ at 10, x = 1 is column 10.
  const int column = left_ + x - 1;
  const int row = top_ + y - 1;
  if (column < left_ || column > right_ || row < top_ || row > bottom_) return;
  const CursorMoves moves(*this);
  cursor_column_ = column;
  cursor_row_ = row;
}

// Row by row rather than cell by cell: a program that prints line after
// line scrolls the whole screen at every line. A row that changes counts
// as changed whole.
void TextScreen::scroll_up(int left, int top, int right, int bottom, std::uint8_t fill_attribute) {
  static_assert(sizeof(Cell) == 2, "cells are compared and copied as bytes");
  const auto width = static_cast<std::size_t>(right - left + 1);
  std::bitset<kColumns> row_cells;
  // Sets the low `width` bits, then shifts them into place: left 2 and right 4 give bits 2, 3 and
  // 4.
  for (std::size_t i = 0; i < width; ++i) row_cells.set(i);
  row_cells <<= static_cast<std::size_t>(left);
  // Going downwards, each row is read before it is overwritten; upwards, the bottom row would be
  // copied into all the others.
  for (int row = top; row < bottom; ++row) {
    const auto first = static_cast<std::size_t>(row * kColumns + left);
    Cell* target = &cells_[first];
    const Cell* source = target + kColumns;
    if (std::memcmp(source, target, width * sizeof(Cell)) == 0) continue;
    std::memcpy(target, source, width * sizeof(Cell));
    if (log_ != nullptr) log_->cells(row, row_cells);
  }
  fill_row(bottom, left, right, Cell{' ', fill_attribute});
}

void TextScreen::fill_row(int row, int left, int right, Cell c) {
  for (int column = left; column <= right; ++column) set_cell(column, row, c);
}

void TextScreen::put_direct(std::uint8_t ch) {
  const CursorMoves moves(*this);
  // Standard output may have left the cursor outside the window.
  cursor_column_ = std::clamp(cursor_column_, left_, right_);
  cursor_row_ = std::clamp(cursor_row_, top_, bottom_);
  switch (ch) {
    case '\a': return;
    case '\r': cursor_column_ = left_; return;
    case '\b':
      if (cursor_column_ > left_) --cursor_column_;
      return;
    // A line feed keeps the column here, where put_standard also returns to column 0.
    case '\n': break;
    default:
      set_cell(cursor_column_, cursor_row_, Cell{ch, attribute_});
      // The wrap comes at once, so filling the window's last cell already scrolls it.
      if (++cursor_column_ <= right_) return;
      cursor_column_ = left_;
      break;
  }
  if (++cursor_row_ > bottom_) {
    cursor_row_ = bottom_;
    scroll_up(left_, top_, right_, bottom_, attribute_);
  }
}

void TextScreen::put_standard(std::uint8_t ch) {
  const CursorMoves moves(*this);
  switch (ch) {
    case '\a': return;
    case '\r': cursor_column_ = 0; return;
    case '\b':
      if (cursor_column_ > 0) --cursor_column_;
      return;
    case '\t':
      // Writes at least one space and stops at a multiple of 8: three from column 5, eight from
      // column 8. A wrap to column 0 ends it too.
      do put_standard(' ');
      while (cursor_column_ % 8 != 0);
      return;
    case '\n': cursor_column_ = 0; break;
    default: {
      // Only the character is replaced; the cell keeps its colours, where put_direct applies
      // attribute_.
      Cell c = at(cursor_column_, cursor_row_);
      c.ch = ch;
      set_cell(cursor_column_, cursor_row_, c);
      if (++cursor_column_ < kColumns) return;
      cursor_column_ = 0;
      break;
    }
  }
  // The row is pulled back first, as at() would otherwise read below the grid. The column is 0 on
  // both ways here, so the attribute comes from the bottom row's first cell before it scrolls.
  if (++cursor_row_ >= kRows) {
    cursor_row_ = kRows - 1;
    // The new bottom row takes the attribute found where the cursor stands.
    scroll_up(0, 0, kColumns - 1, kRows - 1, at(cursor_column_, cursor_row_).attr);
  }
}

}  // namespace symulacje
