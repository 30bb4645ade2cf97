// Turns frames into the bytes that draw them on a terminal: the first frame
// over an erased screen, every later one as the cells that changed since the
// one before, after letting the terminal move text that scrolled. The
// renderer remembers the terminal's colours, cursor place and cursor
// visibility across frames and sends each only when it changes.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "devices/sinks/terminal/colours.hpp"
#include "devices/sinks/terminal/terminal_charset.hpp"
#include "devices/sinks/terminal/terminal_frame.hpp"

namespace symulacje {

// The colours the terminal writes with.
struct Pen {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
  bool operator==(const Pen&) const = default;
};

class ScreenRenderer {
 public:
  explicit ScreenRenderer(ColourMode mode, TerminalCharset charset = TerminalCharset())
      : mode_(mode), charset_(std::move(charset)) {}

  // The bytes that change what the terminal shows into `frame`; empty when
  // it shows that already.
  std::string render(const TerminalFrame& frame);
  // The terminal's screen is no longer known (cleared, resized, suspended,
  // written by someone else): the next render erases it and draws
  // everything, and sets colours, cursor place and visibility anew.
  void invalidate();
  // The terminal's size: what lies beyond the frame is kept in the
  // terminal's default colours. A change means nothing shown is known.
  void set_terminal_size(int columns, int rows);

  ColourMode mode() const { return mode_; }
  const TerminalCharset& charset() const { return charset_; }

 private:
  // Moves the terminal's cursor to a cell of the row, by rewriting the
  // unchanged cells in between when that is shorter than a move.
  void go_to(std::string& out, const TerminalFrame& frame, int column, int row);
  void put(std::string& out, const TerminalCell& cell, int columns);
  void erase(std::string& out, const TerminalFrame& frame);
  // When the frame is the shown screen moved up by some rows (text that
  // scrolled), lets the terminal move them and says so in shown_.
  void scroll(std::string& out, const TerminalFrame& frame);
  // Erases the terminal beyond the frame's right edge on rows
  // [first_row, end_row), and below the frame when `below`, in the default
  // colours.
  void clear_outside(std::string& out, const TerminalFrame& frame, int first_row, int end_row, bool below);

  ColourMode mode_;
  TerminalCharset charset_;
  std::optional<TerminalFrame> shown_;
  std::optional<Pen> pen_;
  int column_ = -1, row_ = -1;  // the terminal's cursor; -1 when not known
  std::optional<bool> cursor_shown_;
  int terminal_columns_ = 0, terminal_rows_ = 0;  // 0: the frame's size
};

// The rows of a text screen for the normal screen after a run, each ended by
// "\r\n" with the colours reset: up to the last row that shows anything or
// holds the cursor, each written whole in its colours. It expects the
// terminal in its default colours.
std::string final_screen(const TerminalFrame& frame, ColourMode mode,
                         const TerminalCharset& charset = TerminalCharset());

}  // namespace symulacje
