// What changed on the screen, for everything that shows it: each consumer
// (a terminal renderer, a window, the page, the console text painted on
// the open surface) holds a mark of its own and takes from it the cells,
// rows and regions changed since it last looked. The text screen and the
// surface record their changes here as they are made; a consumer that
// looks rarely costs nothing more than one that looks often, and a pixel
// drawn costs the same whatever the number of consumers.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace symulacje {

// What changed since a consumer last looked.
struct ScreenChanges {
  static constexpr int kTextColumns = 80;
  static constexpr int kTextRows = 25;
  static constexpr int kSurfaceRows = 480;

  // Everything is to be shown anew: the consumer is new, or the surface
  // opened or closed.
  bool everything = false;
  // Text cells that now hold something else, row by row.
  std::array<std::bitset<kTextColumns>, kTextRows> cells{};
  // The text cursor moved.
  bool cursor = false;
  // The surface was drawn on, and the rows drawn on.
  bool surface = false;
  std::bitset<kSurfaceRows> rows;

  bool text() const {
    return cursor || std::any_of(cells.begin(), cells.end(), [](const auto& row) { return row.any(); });
  }
  bool any() const { return everything || surface || text(); }
};

class ChangeLog {
 public:
  // A consumer's place in the log.
  using Mark = std::size_t;

  ChangeLog() = default;
  // A copy of a screen has consumers of its own.
  ChangeLog(const ChangeLog&) {}
  ChangeLog& operator=(const ChangeLog&) { return *this; }

  // A new consumer, to whom everything counts as changed at first. Marks
  // are the consumers' own: taking from one leaves the screen as it is.
  Mark mark() const;
  // What changed since the mark was last taken (or made).
  ScreenChanges take(Mark mark) const;
  // The mark is no longer looked at.
  void forget(Mark mark) const;

  // Recorded by the screen as it changes.
  void cell(int column, int row) {
    for (Reader& r : readers_)
      if (r.live) r.changes.cells[static_cast<std::size_t>(row)].set(static_cast<std::size_t>(column));
  }
  // Cells of one row, as a row's worth of bits.
  void cells(int row, const std::bitset<ScreenChanges::kTextColumns>& which) {
    for (Reader& r : readers_)
      if (r.live) r.changes.cells[static_cast<std::size_t>(row)] |= which;
  }
  void cursor() { ++cursor_moves_; }
  // On the path of every pixel drawn: the row takes the next count.
  void pixel(int /*x*/, int y) { row_drawn_at_[static_cast<std::size_t>(y)] = ++surface_changes_; }
  // A rectangle, edges included, all on the surface.
  void pixels(int /*left*/, int top, int /*right*/, int bottom) {
    ++surface_changes_;
    std::fill(row_drawn_at_.begin() + top, row_drawn_at_.begin() + bottom + 1, surface_changes_);
  }
  // Grows with every change of the surface.
  std::uint64_t surface_changes() const { return surface_changes_; }
  // The surface opened or closed, or was cleared whole.
  void everything() {
    for (Reader& r : readers_) r.changes.everything = true;
  }

 private:
  struct Reader {
    bool live = false;
    ScreenChanges changes;
    // The counts below as this reader last saw them.
    std::uint64_t cursor_moves = 0;
    std::uint64_t surface_changes = 0;
  };

  // Readers are made only as consumers are.
  mutable std::vector<Reader> readers_;
  // Counted rather than flagged per reader: a pixel or a cursor move costs
  // one addition whatever the number of consumers, and each reader finds
  // the rows drawn on since it looked by their counts.
  std::uint64_t cursor_moves_ = 0;
  std::uint64_t surface_changes_ = 0;
  std::array<std::uint64_t, ScreenChanges::kSurfaceRows> row_drawn_at_{};
};

}  // namespace symulacje
