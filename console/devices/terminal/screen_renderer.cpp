#include "screen_renderer.hpp"

#include "cp852.hpp"

namespace symulacje {
namespace {

void append_move(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

bool same_colours(const TerminalCell& a, const TerminalCell& b) {
  return a.foreground == b.foreground && a.background == b.background && a.blink == b.blink;
}

// Writes cells of one row, keeping track of where the terminal's cursor and
// colours are so that moves and colour changes are sent only when needed.
class RowWriter {
 public:
  RowWriter(std::string& out, ColourMode mode) : out_(out), mode_(mode) {}

  void put(int column, int row, const TerminalCell& cell) {
    if (column != column_ || row != row_) append_move(out_, column, row);
    if (!has_colours_ || !same_colours(colours_, cell)) {
      append_rendition(out_, cell.foreground, cell.background, cell.blink, mode_);
      colours_ = cell;
      has_colours_ = true;
    }
    append_utf8(out_, cell.glyph);
    row_ = row;
    // Autowrap is off, so the cursor stays on the last column after it is
    // written: its place is then not worth trusting.
    column_ = column + 1 < TerminalFrame::kColumns ? column + 1 : -1;
  }

 private:
  std::string& out_;
  ColourMode mode_;
  int column_ = -1, row_ = -1;
  bool has_colours_ = false;
  TerminalCell colours_;
};

}  // namespace

std::string ScreenRenderer::render(const TerminalFrame& frame) {
  if (shown_ && *shown_ == frame) return {};
  std::string body;
  const bool everything = !shown_;
  if (everything) body += "\x1b[0m\x1b[H\x1b[2J";
  RowWriter writer(body, mode_);
  for (int row = 0; row < TerminalFrame::kRows; ++row)
    for (int column = 0; column < TerminalFrame::kColumns; ++column) {
      const TerminalCell& cell = frame.at(column, row);
      if (everything || !(shown_->at(column, row) == cell)) writer.put(column, row, cell);
    }
  const bool cells_changed = !body.empty();
  if (frame.cursor_visible) {
    append_move(body, frame.cursor_column, frame.cursor_row);
    body += "\x1b[?25h";
  } else if (everything || cells_changed || shown_->cursor_visible) {
    body += "\x1b[?25l";
  }
  shown_ = frame;
  // Hidden while cells are drawn, so it never flickers across the screen;
  // terminals that know synchronized updates show the frame at once.
  std::string out = "\x1b[?2026h";
  if (cells_changed) out += "\x1b[?25l";
  out += body;
  out += "\x1b[?2026l";
  return out;
}

std::string final_screen(const TerminalFrame& frame, ColourMode mode) {
  auto shows_something = [](const TerminalCell& cell) { return cell.glyph != U' ' || cell.background != 0; };
  int last_row = frame.cursor_row;
  for (int row = TerminalFrame::kRows - 1; row > last_row; --row) {
    bool used = false;
    for (int column = 0; column < TerminalFrame::kColumns && !used; ++column)
      used = shows_something(frame.at(column, row));
    if (used) {
      last_row = row;
      break;
    }
  }
  std::string out;
  for (int row = 0; row <= last_row; ++row) {
    int end = TerminalFrame::kColumns;
    while (end > 0 && !shows_something(frame.at(end - 1, row))) --end;
    std::optional<TerminalCell> colours;
    for (int column = 0; column < end; ++column) {
      const TerminalCell& cell = frame.at(column, row);
      if (!colours || !same_colours(*colours, cell)) {
        append_rendition(out, cell.foreground, cell.background, cell.blink, mode);
        colours = cell;
      }
      append_utf8(out, cell.glyph);
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace symulacje
