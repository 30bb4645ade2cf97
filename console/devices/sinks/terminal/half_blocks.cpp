/*
 * Shrinks the surface to character cells in two passes. picture_frame first has the texts placed
 * and marks those that found a spot, so that BlockCounter leaves their pixels out; each cell then
 * gets the pooled colour of its block of pixels. The second pass writes the characters over those
 * cells, with backgrounds from the same counter. Marking has to come before counting, or a text
 * would show both as pixels and as characters.
 */
#include "devices/sinks/terminal/half_blocks.hpp"

#include <algorithm>
#include <array>

#include "core/cp852.hpp"
#include "devices/sinks/terminal/cell_colours.hpp"
#include "devices/sinks/terminal/colour_grid.hpp"
#include "devices/sinks/terminal/picture_texts.hpp"

namespace symulacje {
namespace {

constexpr int kMostTimes = 8;

// Counts the colours of a block of the surface, leaving out the pixels of
// the texts shown as characters.
class BlockCounter {
 public:
  // Both arguments are kept by reference and must outlive the counter.
  BlockCounter(const SurfaceView& surface, const std::vector<bool>& shown) : surface_(surface), shown_(shown) {}

  std::array<int, 16> count(int x0, int x1, int y0, int y1) const {
    std::array<int, 16> count{};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!shown_[surface_.text_at(x, y)]) ++count[surface_.colour(x, y) & 15];
    return count;
  }

 private:
  const SurfaceView& surface_;
  const std::vector<bool>& shown_;
};

// The colour most of a cell's picture has, other than `colour` as shown;
// black when there is none.
std::uint8_t background_under(const std::array<int, 16>& count, std::uint8_t colour, bool bright_backgrounds) {
  // Candidates are compared as they will be shown, because a bright colour may turn into its dark
  // counterpart. A tie goes to the lower number.
  std::uint8_t best = 0;
  int best_count = 0;
  for (std::uint8_t c = 0; c < 16; ++c)
    if (count[c] > best_count && shown_background(c, bright_backgrounds) != colour) {
      best = c;
      best_count = count[c];
    }
  return shown_background(best, bright_backgrounds);
}

}  // namespace

PictureCells picture_cells_for(int terminal_columns, int terminal_rows) {
  // The smaller quotient fits both ways: 200x60 gives 2 and 2, so 160x50 cells. A terminal under
  // 80x25 still gets 80x25.
  const int times = std::clamp(
      std::min(terminal_columns / TerminalFrame::kColumns, terminal_rows / TerminalFrame::kRows), 1, kMostTimes);
  PictureCells cells;
  cells.columns = TerminalFrame::kColumns * times;
  cells.rows = TerminalFrame::kRows * times;
  return cells;
}

TerminalFrame picture_frame(const SurfaceView& surface, const PictureCells& cells) {
  static const std::vector<SurfaceText> no_texts;
  const std::vector<SurfaceText>& texts = surface.texts != nullptr ? *surface.texts : no_texts;
  const std::vector<PlacedText> placed = place_texts(texts, surface.width, surface.height, cells.columns, cells.rows);
  // One slot more than there are texts: text_at numbers them from 1, and slot 0 stays false, so
  // pixels marked 0 are always counted.
  std::vector<bool> shown(texts.size() + 1, false);
  for (const PlacedText& p : placed) shown[p.index + 1] = true;
  const BlockCounter counter(surface, shown);

  // Multiplying before dividing makes each block end where the next begins, so no pixel is skipped
  // or counted twice. With 640 pixels in 240 columns, column 0 covers 0 to 1 and column 1 covers 2
  // to 4.
  auto x_of = [&](int column) { return column * surface.width / cells.columns; };
  auto y_of = [&](int half_row) { return half_row * surface.height / (2 * cells.rows); };
  TerminalFrame frame(cells.columns, cells.rows);
  for (int row = 0; row < cells.rows; ++row)
    for (int column = 0; column < cells.columns; ++column) {
      const int x0 = x_of(column), x1 = x_of(column + 1);
      if (cells.half_blocks) {
        const std::uint8_t upper = pooled_colour(counter.count(x0, x1, y_of(2 * row), y_of(2 * row + 1)));
        const std::uint8_t lower = pooled_colour(counter.count(x0, x1, y_of(2 * row + 1), y_of(2 * row + 2)));
        frame.at(column, row) = half_block_cell(upper, lower, cells.bright_backgrounds);
      } else {
        const std::uint8_t colour = pooled_colour(counter.count(x0, x1, y_of(2 * row), y_of(2 * row + 2)));
        const std::uint8_t shown_colour = shown_background(colour, cells.bright_backgrounds);
        frame.at(column, row) = TerminalCell{U' ', shown_colour, shown_colour, false};
      }
    }

  // Runs after the picture is complete, since each character replaces its whole cell.
  for (const PlacedText& p : placed) {
    const SurfaceText& text = texts[p.index];
    for (int i = 0; i < p.count; ++i) {
      const int column = p.column + i;
      std::uint8_t background;
      if (text.background) {
        background = shown_background(*text.background, cells.bright_backgrounds);
      } else {
        const auto count = counter.count(x_of(column), x_of(column + 1), y_of(2 * p.row), y_of(2 * p.row + 2));
        background = background_under(count, text.colour, cells.bright_backgrounds);
      }
      // p.first skips the blanks trimmed from the front. The cast keeps characters above 127 from
      // becoming negative codes.
      const auto ch = static_cast<std::uint8_t>(text.text[static_cast<std::size_t>(p.first + i)]);
      frame.at(column, p.row) = TerminalCell{cp852_glyph(ch), text.colour, background, false};
    }
  }
  frame.cursor_visible = false;
  return frame;
}

}  // namespace symulacje
