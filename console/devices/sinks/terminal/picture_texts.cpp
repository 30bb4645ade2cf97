/*
 * Finds cells for the surface's texts, one after another in the order drawn. Placer trims a text,
 * looks for a spot according to its source and then marks the cells as taken, so every placement
 * depends on the earlier ones. Both searches end in the same test for free cells inside the grid,
 * and a text without a spot marks nothing.
 */
#include "devices/sinks/terminal/picture_texts.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/font8x8.hpp"

namespace symulacje {
namespace {

constexpr int kGlyphSize = 8;

// Goes by the glyph's pixels, not the code, so any character with an empty glyph counts as a
// blank.
bool draws_nothing(char c) {
  for (std::uint8_t bits : glyph8x8(static_cast<std::uint8_t>(c)))
    if (bits != 0) return false;
  return true;
}

// The cell of `pixel` on an axis of `size` pixels shown in `cells` cells.
int cell_of(int pixel, int size, int cells) { return static_cast<int>(static_cast<long long>(pixel) * cells / size); }

// Keeps a reference to the texts, which must outlive it.
class Placer {
 public:
  Placer(const std::vector<SurfaceText>& texts, int width, int height, int columns, int rows)
      : texts_(texts),
        width_(width),
        height_(height),
        columns_(columns),
        rows_(rows),
        taken_(static_cast<std::size_t>(columns * rows), false) {}

  void place(std::size_t index) {
    const SurfaceText& text = texts_[index];
    if (!text.whole()) return;
    PlacedText shown{index, 0, 0, 0, static_cast<int>(text.text.size())};
    // "  P1 " becomes first 2 and count 2. A console text keeps its blanks, which take up cells
    // like other characters.
    if (text.source == TextSource::Graphics) {
      const auto at = [&](int i) { return text.text[static_cast<std::size_t>(i)]; };
      while (shown.count > 0 && draws_nothing(at(shown.first))) ++shown.first, --shown.count;
      while (shown.count > 0 && draws_nothing(at(shown.first + shown.count - 1))) --shown.count;
    }
    if (shown.count == 0) return;
    const std::optional<PlacedText> spot =
        text.source == TextSource::Console ? console_spot(shown) : graphics_spot(shown);
    if (!spot) return;
    for (int c = spot->column; c < spot->column + spot->count; ++c)
      taken_[static_cast<std::size_t>(spot->row * columns_ + c)] = true;
    placed_.push_back(*spot);
  }

  const std::vector<PlacedText>& placed() const { return placed_; }

 private:
  // The bounds are tested first because the index into taken_ relies on them.
  bool free(int column, int row, int count) const {
    if (row < 0 || row >= rows_ || column < 0 || column + count > columns_) return false;
    for (int c = column; c < column + count; ++c)
      if (taken_[static_cast<std::size_t>(row * columns_ + c)]) return false;
    return true;
  }
  std::optional<PlacedText> at(PlacedText shown, int column, int row) const {
    if (!free(column, row, shown.count)) return std::nullopt;
    shown.column = column;
    shown.row = row;
    return shown;
  }

  // There is no second choice here: if any of its cells is taken, the text is left out.
  std::optional<PlacedText> console_spot(const PlacedText& shown) const {
    const SurfaceText& text = texts_[shown.index];
    return at(shown, text.column(), text.row());
  }

  std::optional<PlacedText> graphics_spot(const PlacedText& shown) const {
    const SurfaceText& text = texts_[shown.index];
    // Measured from the first character shown, past the trimmed blanks.
    const int left = text.x + kGlyphSize * shown.first;
    // Tried before the text's own position. If the place after the earlier piece is taken, the
    // ordinary search goes on.
    if (const auto piece = continued(shown, left)) return piece;
    // Within the grid even where the cells are too few for the characters.
    const int column =
        std::clamp(cell_of(left + kGlyphSize / 2, width_, columns_), 0, std::max(columns_ - shown.count, 0));
    // With 350 pixels in 25 rows, a text at y = 10 has its top in row 0 and its middle and bottom
    // in row 1, so row 1 is tried first, then row 0.
    const int middle = cell_of(text.y + kGlyphSize / 2, height_, rows_);
    const int top = cell_of(text.y, height_, rows_);
    const int bottom = cell_of(text.y + kGlyphSize - 1, height_, rows_);
    for (int distance = 0; distance <= std::max(middle - top, bottom - middle); ++distance)
      for (int row : {middle + distance, middle - distance})
        if (row >= top && row <= bottom)
          if (const auto spot = at(shown, column, row)) return spot;
    // The cell just before the new place must be free, to serve as the gap. Two characters wanted
    // at column 10, with 10 and 11 taken, fail at shifts 1 and 2 and land at 13, with 12 left
    // blank.
    for (int shift = 1; shift <= shown.count + 1; ++shift)
      if (free(column + shift - 1, middle, 1))
        if (const auto spot = at(shown, column + shift, middle)) return spot;
    return std::nullopt;
  }

  // The place after a text already placed of which this one is the next
  // piece: at the same height, starting less than a character after it.
  std::optional<PlacedText> continued(const PlacedText& shown, int left) const {
    const SurfaceText& text = texts_[shown.index];
    // Newest first, so of several pieces that match, the one placed last is followed.
    for (auto p = placed_.rbegin(); p != placed_.rend(); ++p) {
      const SurfaceText& before = texts_[p->index];
      // Counted from the end of the characters shown. If "90" starts at x = 100 it ends at 116: an
      // "s" at 118 follows directly, one at 121 after a blank.
      const int gap = left - (before.x + kGlyphSize * (p->first + p->count));
      if (before.source == TextSource::Graphics && before.y == text.y && gap >= 0 && gap < kGlyphSize)
        return at(shown, p->column + p->count + (gap >= kGlyphSize / 2 ? 1 : 0), p->row);
    }
    return std::nullopt;
  }

  const std::vector<SurfaceText>& texts_;
  int width_, height_, columns_, rows_;
  // One flag a cell, row after row.
  std::vector<bool> taken_;
  std::vector<PlacedText> placed_;
};

}  // namespace

std::vector<PlacedText> place_texts(const std::vector<SurfaceText>& texts, int width, int height, int columns,
                                    int rows) {
  Placer placer(texts, width, height, columns, rows);
  for (std::size_t i = 0; i < texts.size(); ++i) placer.place(i);
  return placer.placed();
}

}  // namespace symulacje
