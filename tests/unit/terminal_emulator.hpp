// A tiny terminal for tests: it understands exactly the sequences the
// terminal device's renderer may send and fails on anything else, so what
// it ends up showing is what a real terminal would show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp852.hpp"
#include "devices/sinks/terminal/colours.hpp"
#include "devices/sinks/terminal/terminal_frame.hpp"

namespace symulacje::testing {

// The cells as they look: a blank shows no foreground, so it is left out.
inline std::vector<TerminalCell> looks(const TerminalFrame& frame) {
  // Works on a copy. Blink and background still count, so blanks that differ only in foreground
  // compare equal.
  auto cells = frame.cells;
  for (TerminalCell& cell : cells)
    if (cell.glyph == U' ') cell.foreground = 0;
  return cells;
}

// The background of a cell in the terminal's own colours.
constexpr std::uint8_t kDefaultColour = 255;

// feed() hands each escape sequence to sequence() and writes each other character at the cursor in
// the current colours. Both return void because gtest's ASSERT macros leave the function with a
// plain return. An assertion failing inside sequence() ends only that sequence; feed() goes on
// with the bytes after it.
class TinyTerminal {
 public:
  explicit TinyTerminal(ColourMode mode, int columns = TerminalFrame::kColumns, int rows = TerminalFrame::kRows)
      : mode_(mode), shown_(columns, rows) {
    clear();
  }

  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        // A sequence has to be complete within one call: nothing of a half-received escape is kept
        // for the next feed().
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "unexpected escape at " << i;
        std::size_t j = i + 2;
        const bool is_private = j < bytes.size() && bytes[j] == '?';
        if (is_private) ++j;
        const std::size_t start = j;
        while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
        ASSERT_LT(j, bytes.size());
        sequence(is_private, std::string(bytes.substr(start, j - start)), bytes[j]);
        i = j + 1;
        continue;
      }
      const Utf8Step step = decode_utf8(bytes.substr(i));
      ASSERT_TRUE(step.valid && step.used > 0) << "bad UTF-8 at " << i;
      ASSERT_GE(step.code_point, 0x20u) << "control byte " << static_cast<unsigned>(step.code_point);
      i += step.used;
      ASSERT_TRUE(column_ >= 0 && column_ < shown_.columns && row_ >= 0 && row_ < shown_.rows);
      ASSERT_TRUE(colours_set_) << "a character written before any colours were set";
      shown_.at(column_, row_) = TerminalCell{step.code_point, foreground_, background_, blink_};
      // At the last column the cursor stays put instead of wrapping, so another character there
      // overwrites the one just written.
      if (column_ < shown_.columns - 1) ++column_;
    }
  }

  const TerminalFrame& screen() const { return shown_; }
  // The top-left part of the screen, where a frame of that size is drawn.
  TerminalFrame area(int columns, int rows) const {
    TerminalFrame part(columns, rows);
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) part.at(column, row) = shown_.at(column, row);
    return part;
  }
  // Whether every cell outside that part is a blank in the default colours.
  bool default_outside(int columns, int rows) const {
    // A cell never written or erased holds NUL and fails this, so the outside has to have been
    // erased while no colours were set.
    for (int row = 0; row < shown_.rows; ++row)
      for (int column = 0; column < shown_.columns; ++column)
        if ((column >= columns || row >= rows) &&
            (shown_.at(column, row).glyph != U' ' || shown_.at(column, row).background != kDefaultColour))
          return false;
    return true;
  }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }

 private:
  // A cell erased or scrolled in: the background set (none, 255, after a
  // reset), no blink.
  TerminalCell erased() const {
    return TerminalCell{U' ', foreground_, colours_set_ ? background_ : kDefaultColour, false};
  }
  void clear() {
    // feed() refuses code points below 0x20, so NUL marks a cell neither written nor erased, and
    // it differs from a blank in any comparison.
    for (auto& cell : shown_.cells) cell = TerminalCell{U'\0', 255, 255, false};
  }

  std::uint8_t colour_of_256(int index) {
    // Undoes nearest_256() by trying the sixteen palette colours; the first that maps to the index
    // wins. Failure is reported with ADD_FAILURE, as ASSERT cannot be used in a function that
    // returns a value.
    for (int c = 0; c < 16; ++c)
      if (nearest_256(kPalette[static_cast<std::size_t>(c)]) == index) return static_cast<std::uint8_t>(c);
    ADD_FAILURE() << "256-colour index " << index << " is no screen colour";
    return 0;
  }
  std::uint8_t colour_of_rgb(int r, int g, int b) {
    for (int c = 0; c < 16; ++c) {
      const Rgb p = kPalette[static_cast<std::size_t>(c)];
      if (p.r == r && p.g == g && p.b == b) return static_cast<std::uint8_t>(c);
    }
    ADD_FAILURE() << "colour " << r << "," << g << "," << b << " is no screen colour";
    return 0;
  }
  std::uint8_t colour_of_ansi(int ansi) {
    // Undoes ansi_number() by search, for 0-7 from the normal codes and 8-15 from the bright ones:
    // code 91 arrives as 91 - 90 + 8 = 9.
    for (int c = 0; c < 16; ++c)
      if (ansi_number(c) == ansi) return static_cast<std::uint8_t>(c);
    return 0;
  }

  void sequence(bool is_private, const std::string& text, char final_byte) {
    // For "1;5" the loop takes 1, steps past the semicolon, takes 5 and stops. Empty text gives no
    // parameters, which the cursor moves read as their defaults; an empty parameter beside a
    // semicolon makes std::stoi throw.
    std::vector<int> p;
    std::size_t at = 0;
    while (at <= text.size() && !text.empty()) {
      const std::size_t end = text.find(';', at);
      p.push_back(std::stoi(text.substr(at, end == std::string::npos ? std::string::npos : end - at)));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    if (is_private) {
      ASSERT_TRUE(final_byte == 'h' || final_byte == 'l');
      ASSERT_EQ(p.size(), 1u);
      // Mode 25 shows the cursor with 'h' and hides it with 'l'; 2026 is accepted without changing
      // anything here.
      if (p[0] == 25)
        cursor_visible_ = final_byte == 'h';
      else
        ASSERT_EQ(p[0], 2026) << "private mode " << p[0];
      return;
    }
    switch (final_byte) {
      case 'H':
        // Positions are sent counted from 1 and kept from 0, row first: "5;10" becomes row 4,
        // column 9. A missing number means the first.
        row_ = p.empty() ? 0 : p[0] - 1;
        column_ = p.size() < 2 ? 0 : p[1] - 1;
        ASSERT_TRUE(row_ >= 0 && row_ < shown_.rows && column_ >= 0 && column_ < shown_.columns);
        break;
      case 'C':
        ASSERT_LE(p.size(), 1u);
        column_ = std::min(shown_.columns - 1, column_ + (p.empty() ? 1 : p[0]));
        break;
      case 'D':
        ASSERT_LE(p.size(), 1u);
        column_ = std::max(0, column_ - (p.empty() ? 1 : p[0]));
        break;
      case 'r':
        // The scrolling region: the top rows, or all of them again.
        ASSERT_TRUE(p.empty() || (p.size() == 2 && p[0] == 1 && p[1] > 1 && p[1] <= shown_.rows));
        region_rows_ = p.empty() ? 0 : p[1];
        // Setting or clearing the region also sends the cursor home, so a position from before it
        // no longer holds.
        row_ = column_ = 0;
        break;
      case 'S': {
        ASSERT_GT(region_rows_, 0) << "a scroll of the whole terminal";
        ASSERT_LE(p.size(), 1u);
        // Rows are copied from the top down, so each source row is read before it is overwritten.
        // With a region of 5 and a scroll by 2, rows 0-2 take rows 2-4 and rows 3-4 are erased;
        // rows below the region stay.
        const int by = p.empty() ? 1 : p[0];
        ASSERT_TRUE(by >= 1 && by < region_rows_);
        // The whole width scrolls, and the rows coming in are erased.
        for (int row = 0; row < region_rows_; ++row)
          for (int column = 0; column < shown_.columns; ++column)
            shown_.at(column, row) = row + by < region_rows_ ? shown_.at(column, row + by) : erased();
        break;
      }
      case 'J':
        // Erased cells take the background set, not blink.
        if (p == std::vector<int>{2}) {
          for (auto& cell : shown_.cells) cell = erased();
          break;
        }
        ASSERT_TRUE(p.empty()) << "erase " << p[0];
        for (int column = column_; column < shown_.columns; ++column) shown_.at(column, row_) = erased();
        for (int row = row_ + 1; row < shown_.rows; ++row)
          for (int column = 0; column < shown_.columns; ++column) shown_.at(column, row) = erased();
        break;
      case 'K':
        ASSERT_TRUE(p.empty()) << "erase in line " << p[0];
        for (int column = column_; column < shown_.columns; ++column) shown_.at(column, row_) = erased();
        break;
      case 'm':
        for (std::size_t i = 0; i < p.size(); ++i) {
          const int n = p[i];
          if (n == 0) {
            blink_ = false;
            // Only a background code sets this again, so a character that follows a reset and a
            // foreground alone fails in feed().
            colours_set_ = false;
          } else if (n == 5) {
            blink_ = true;
          } else if ((n == 38 || n == 48) && i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
            (n == 38 ? foreground_ : background_) = colour_of_rgb(p[i + 2], p[i + 3], p[i + 4]);
            // Steps over the mode and the three channels; the loop's own ++i then reaches the next
            // code. A colour cut short matches neither branch and ends as an unknown rendition.
            i += 4;
            if (n == 48) colours_set_ = true;
          } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (n == 38 ? foreground_ : background_) = colour_of_256(p[i + 2]);
            i += 2;
            if (n == 48) colours_set_ = true;
          } else if (n >= 30 && n <= 37) {
            foreground_ = colour_of_ansi(n - 30);
          } else if (n >= 90 && n <= 97) {
            foreground_ = colour_of_ansi(n - 90 + 8);
          } else if (n >= 40 && n <= 47) {
            background_ = colour_of_ansi(n - 40);
            colours_set_ = true;
          } else if (n >= 100 && n <= 107) {
            EXPECT_NE(mode_, ColourMode::Console8) << "a bright background on the Linux console";
            background_ = colour_of_ansi(n - 100 + 8);
            colours_set_ = true;
          } else {
            ADD_FAILURE() << "rendition " << n;
          }
        }
        break;
      default: FAIL() << "sequence ending in " << final_byte;
    }
  }

  ColourMode mode_;
  TerminalFrame shown_;
  int column_ = 0, row_ = 0;
  std::uint8_t foreground_ = 7, background_ = 0;
  bool blink_ = false;
  bool colours_set_ = false;
  bool cursor_visible_ = true;
  // Rows in the scrolling region, counted from the top; 0 means none is set, and then 'S' fails.
  int region_rows_ = 0;
};

}  // namespace symulacje::testing
