// The 80x25 text screen: cells of code page 852 bytes with attributes, the
// active window, the cursor, and the two ways text is written to it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "core/change_log.hpp"

namespace symulacje {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr std::uint8_t kStartAttribute = 0x07;  // light grey on black

  // Changes are recorded in `log` when there is one.
  explicit TextScreen(ChangeLog* log = nullptr) : log_(log) {}
  // A copy is a screen of its own, recording nowhere.
  TextScreen(const TextScreen& other) { *this = other; }
  TextScreen& operator=(const TextScreen& other);

  // 0-based cell access.
  const Cell& at(int column, int row) const { return cells_[static_cast<std::size_t>(row * kColumns + column)]; }

  // 1-based inclusive window; ignored unless it fits the screen.
  void set_window(int left, int top, int right, int bottom);
  void clear_window();
  void set_attribute(std::uint8_t a) { attribute_ = a; }
  std::uint8_t attribute() const { return attribute_; }
  // 1-based, relative to the window; ignored outside it.
  void go_to(int x, int y);

  // Direct console output: character and current attribute, kept inside the
  // window; "\r" to the window's left edge, "\n" one row down, same column.
  void put_direct(std::uint8_t ch);
  // Standard output: characters only (cells keep their attribute), the whole
  // screen; "\n" to column 1 of the next row, tabs every 8 columns, wraps
  // at column 80 and scrolls the whole screen at the bottom.
  void put_standard(std::uint8_t ch);

  // 0-based cursor, screen coordinates.
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }
  int window_left() const { return left_; }
  int window_top() const { return top_; }
  int window_right() const { return right_; }
  int window_bottom() const { return bottom_; }

 private:
  // Records a move of the cursor for the length of a call.
  class CursorMoves {
   public:
    explicit CursorMoves(TextScreen& s) : s_(s), column_(s.cursor_column_), row_(s.cursor_row_) {}
    ~CursorMoves() {
      if (s_.log_ != nullptr && (s_.cursor_column_ != column_ || s_.cursor_row_ != row_)) s_.log_->cursor();
    }
    CursorMoves(const CursorMoves&) = delete;
    CursorMoves& operator=(const CursorMoves&) = delete;

   private:
    TextScreen& s_;
    int column_, row_;
  };

  Cell& cell(int column, int row) { return cells_[static_cast<std::size_t>(row * kColumns + column)]; }
  void set_cell(int column, int row, Cell c);
  void scroll_up(int left, int top, int right, int bottom, std::uint8_t fill_attribute);
  void fill_row(int row, int left, int right, Cell c);

  ChangeLog* log_ = nullptr;
  std::array<Cell, kColumns * kRows> cells_{};
  std::uint8_t attribute_ = kStartAttribute;
  // Window, 0-based inclusive.
  int left_ = 0, top_ = 0, right_ = kColumns - 1, bottom_ = kRows - 1;
  int cursor_column_ = 0, cursor_row_ = 0;
};

}  // namespace symulacje
