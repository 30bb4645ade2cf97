#include "devices/sinks/terminal/screen_renderer.hpp"

#include <array>

namespace symulacje {
namespace {

// The pen a cell is written with: a blank shows no foreground, so it keeps
// the one the terminal has.
Pen pen_for(const TerminalCell& cell, const std::optional<Pen>& current) {
  Pen pen{cell.foreground, cell.background, cell.blink};
  if (cell.glyph == U' ' && current) pen.foreground = current->foreground;
  return pen;
}

// The rendition that turns the terminal's pen `from` into `to`: only what
// differs. Without `from` the pen is not known, and everything is reset and
// set, unless `from_default` says the terminal is in its default colours.
void append_pen_change(std::string& out, const std::optional<Pen>& from, bool from_default, const Pen& to,
                       ColourMode mode) {
  if (from && *from == to) return;
  // Blink is ended by a reset, which every terminal knows.
  if ((!from && !from_default) || (from && from->blink && !to.blink)) {
    append_rendition(out, to.foreground, to.background, to.blink, mode);
    return;
  }
  out += "\x1b[";
  bool first = true;
  auto next = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (!from || from->foreground != to.foreground) {
    next();
    append_colour(out, to.foreground, false, mode);
  }
  if (!from || from->background != to.background) {
    next();
    append_colour(out, to.background, true, mode);
  }
  if (to.blink && !(from && from->blink)) {
    next();
    out += '5';
  }
  out += 'm';
}

// The shortest sequence that moves the cursor to a cell: along the row when
// the cursor's place there is known, else to the absolute place, with the
// parameters that are 1 left off.
std::string move(int from_column, int from_row, int column, int row) {
  std::string absolute = "\x1b[";
  if (row > 0 || column > 0) absolute += std::to_string(row + 1);
  if (column > 0) absolute += ';' + std::to_string(column + 1);
  absolute += 'H';
  if (from_row == row && from_column >= 0 && column != from_column) {
    // Forward or back along the row, as after a Backspace.
    const int n = column > from_column ? column - from_column : from_column - column;
    const std::string along =
        "\x1b[" + (n > 1 ? std::to_string(n) : std::string()) + (column > from_column ? "C" : "D");
    if (along.size() < absolute.size()) return along;
  }
  return absolute;
}

}  // namespace

void ScreenRenderer::invalidate() {
  shown_.reset();
  pen_.reset();
  column_ = row_ = -1;
  cursor_shown_.reset();
}

void ScreenRenderer::erase(std::string& out, const TerminalFrame& frame) {
  // The screen is erased in the background most blanks have, with the
  // foreground most characters on it have: those cells then cost nothing.
  std::array<int, 16> blanks{}, foregrounds{};
  for (const TerminalCell& cell : frame.cells)
    if (cell.glyph == U' ' && !cell.blink) ++blanks[cell.background & 15];
  std::size_t background = 0;
  for (std::size_t b = 1; b < blanks.size(); ++b)
    if (blanks[b] > blanks[background]) background = b;
  for (const TerminalCell& cell : frame.cells)
    if (cell.glyph != U' ' && cell.background == background) ++foregrounds[cell.foreground & 15];
  std::size_t foreground = 7;
  for (std::size_t f = 0; f < foregrounds.size(); ++f)
    if (foregrounds[f] > foregrounds[foreground]) foreground = f;

  const Pen pen{static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background), false};
  append_pen_change(out, pen_, false, pen, mode_);
  pen_ = pen;
  // Erasing fills the screen with the background colour set, so the 80x25
  // area is that colour even where the user's theme is light.
  out += "\x1b[H\x1b[2J";
  column_ = row_ = 0;
  TerminalFrame erased(frame.columns, frame.rows);
  for (TerminalCell& cell : erased.cells) cell = TerminalCell{U' ', pen.foreground, pen.background, false};
  shown_ = erased;
  clear_outside(out, frame, 0, frame.rows, true);
}

void ScreenRenderer::clear_outside(std::string& out, const TerminalFrame& frame, int first_row, int end_row,
                                   bool below) {
  const bool wider = terminal_columns_ > frame.columns;
  const bool taller = below && terminal_rows_ > frame.rows;
  if (!wider && !taller) return;
  // An erase fills the whole width in the colour set: beyond the frame the
  // terminal's own colours come back, whatever its theme.
  out += "\x1b[0m";
  pen_.reset();
  if (wider)
    for (int row = first_row; row < end_row; ++row)
      out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(frame.columns + 1) + "H\x1b[K";
  if (taller) out += "\x1b[" + std::to_string(frame.rows + 1) + "H\x1b[J";
  column_ = row_ = -1;
}

void ScreenRenderer::set_terminal_size(int columns, int rows) {
  if (columns == terminal_columns_ && rows == terminal_rows_) return;
  terminal_columns_ = columns;
  terminal_rows_ = rows;
  invalidate();
}

void ScreenRenderer::scroll(std::string& out, const TerminalFrame& frame) {
  const int rows = frame.rows;
  const int columns = frame.columns;
  auto row_stayed = [&](int row, int from) {
    for (int column = 0; column < columns; ++column)
      if (!looks_same(frame.at(column, row), shown_->at(column, from))) return false;
    return true;
  };
  auto rows_kept = [&](int by) {
    int kept = 0;
    for (int row = 0; row + by < rows; ++row) kept += row_stayed(row, row + by);
    return kept;
  };
  int best = 0, best_kept = rows_kept(0);
  for (int by = 1; by < rows; ++by)
    if (const int kept = rows_kept(by); kept > best_kept) {
      best = by;
      best_kept = kept;
    }
  if (best == 0) return;
  // The rows that come in at the bottom are erased in the background set,
  // so it is the one most of their blanks have.
  std::array<int, 16> blanks{};
  for (int row = rows - best; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      if (const TerminalCell& cell = frame.at(column, row); cell.glyph == U' ' && !cell.blink)
        ++blanks[cell.background & 15];
  std::size_t background = pen_->background;
  for (std::size_t b = 0; b < blanks.size(); ++b)
    if (blanks[b] > blanks[background]) background = b;
  const Pen pen{pen_->foreground, static_cast<std::uint8_t>(background), false};
  append_pen_change(out, pen_, false, pen, mode_);
  pen_ = pen;
  // Only the frame's rows scroll, however tall the terminal; setting and
  // resetting the region each put the cursor at the top left.
  out += "\x1b[1;" + std::to_string(rows) + "r\x1b[" + (best > 1 ? std::to_string(best) : std::string()) + "S\x1b[r";
  column_ = row_ = 0;
  TerminalFrame moved = *shown_;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      moved.at(column, row) = row + best < rows ? shown_->at(column, row + best)
                                                : TerminalCell{U' ', pen.foreground, pen.background, false};
  shown_ = moved;
  clear_outside(out, frame, rows - best, rows, false);
}

void ScreenRenderer::go_to(std::string& out, const TerminalFrame& frame, int column, int row) {
  if (row_ == row && column_ == column) return;
  const std::string jump = move(column_, row_, column, row);
  if (row_ == row && column_ >= 0 && column_ < column) {
    // The cells in between already look as the frame has them, so writing
    // them again changes nothing on the screen.
    std::string gap;
    std::optional<Pen> pen = pen_;
    for (int c = column_; c < column && gap.size() < jump.size(); ++c) {
      const TerminalCell& cell = frame.at(c, row);
      const Pen wanted = pen_for(cell, pen);
      append_pen_change(gap, pen, false, wanted, mode_);
      pen = wanted;
      charset_.append(gap, cell.glyph);
    }
    if (gap.size() < jump.size()) {
      out += gap;
      pen_ = pen;
      column_ = column;
      return;
    }
  }
  out += jump;
  column_ = column;
  row_ = row;
}

void ScreenRenderer::put(std::string& out, const TerminalCell& cell, int columns) {
  const Pen wanted = pen_for(cell, pen_);
  append_pen_change(out, pen_, false, wanted, mode_);
  pen_ = wanted;
  charset_.append(out, cell.glyph);
  // Autowrap is off, so the cursor stays on the last column after it is
  // written: its place is then not worth trusting.
  column_ = column_ + 1 < columns ? column_ + 1 : -1;
}

std::string ScreenRenderer::render(const TerminalFrame& frame) {
  if (shown_ && (shown_->columns != frame.columns || shown_->rows != frame.rows)) invalidate();
  std::string erasing;
  if (!shown_) erase(erasing, frame);
  std::string scrolling;
  if (erasing.empty()) scroll(scrolling, frame);
  int first_row = -1, last_row = -1;
  for (int row = 0; row < frame.rows; ++row)
    for (int column = 0; column < frame.columns; ++column)
      if (!looks_same(shown_->at(column, row), frame.at(column, row))) {
        if (first_row < 0) first_row = row;
        last_row = row;
        break;
      }
  // A frame of several rows is drawn with the cursor hidden, so it never
  // flickers across the screen, and terminals that know synchronized
  // updates show it at once. A change within one row (an echoed key) is
  // too small to flicker or tear.
  const bool large = !erasing.empty() || !scrolling.empty() || first_row != last_row;
  std::string out;
  if (large) {
    out += "\x1b[?2026h";
    if (cursor_shown_ != false) out += "\x1b[?25l";
    cursor_shown_ = false;
  }
  out += erasing;
  out += scrolling;
  for (int row = first_row; first_row >= 0 && row <= last_row; ++row)
    for (int column = 0; column < frame.columns; ++column)
      if (!looks_same(shown_->at(column, row), frame.at(column, row))) {
        go_to(out, frame, column, row);
        put(out, frame.at(column, row), frame.columns);
      }
  shown_ = frame;
  if (frame.cursor_visible) {
    go_to(out, frame, frame.cursor_column, frame.cursor_row);
    if (cursor_shown_ != true) out += "\x1b[?25h";
    cursor_shown_ = true;
  } else {
    if (cursor_shown_ != false) out += "\x1b[?25l";
    cursor_shown_ = false;
  }
  if (large) out += "\x1b[?2026l";
  return out;
}

std::string final_screen(const TerminalFrame& frame, ColourMode mode, const TerminalCharset& charset) {
  auto shows_something = [](const TerminalCell& cell) { return cell.glyph != U' ' || cell.background != 0; };
  int last_row = frame.cursor_row;
  for (int row = frame.rows - 1; row > last_row; --row) {
    bool used = false;
    for (int column = 0; column < frame.columns && !used; ++column) used = shows_something(frame.at(column, row));
    if (used) {
      last_row = row;
      break;
    }
  }
  std::string out;
  for (int row = 0; row <= last_row; ++row) {
    // Whole rows in their colours: a blank that is light grey on black
    // cannot be told from one nothing was written to, and leaving either
    // to the terminal's theme would stripe a light one.
    std::optional<Pen> pen;
    for (int column = 0; column < frame.columns; ++column) {
      const TerminalCell& cell = frame.at(column, row);
      const Pen wanted = pen_for(cell, pen);
      append_pen_change(out, pen, true, wanted, mode);
      pen = wanted;
      charset.append(out, cell.glyph);
    }
    // Each row ends in the default colours: a newline that scrolls fills
    // the new row with the colour set, which must not be black.
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace symulacje
