/*
 * Tells several readers separately what changed on the screen since each last asked. A mark is an
 * index into the readers' slots. Taking the changes empties that reader's record and moves its
 * counters up to the log's.
 */
#include "core/change_log.hpp"

#include <utility>

namespace symulacje {

ChangeLog::Mark ChangeLog::mark() const {
  Mark mark = 0;
  while (mark < readers_.size() && readers_[mark].live) ++mark;
  if (mark == readers_.size()) readers_.emplace_back();
  Reader& reader = readers_[mark];
  reader = Reader{};
  reader.live = true;
  // A new reader has seen nothing, so its first take reports everything.
  reader.changes.everything = true;
  reader.cursor_moves = cursor_moves_;
  reader.surface_changes = surface_changes_;
  return mark;
}

ScreenChanges ChangeLog::take(Mark mark) const {
  Reader& reader = readers_[mark];
  ScreenChanges changes = std::exchange(reader.changes, ScreenChanges{});
  changes.cursor = reader.cursor_moves != cursor_moves_;
  changes.surface = reader.surface_changes != surface_changes_;
  // Rows drawn after the reader's last look are added here, before its counter moves on below.
  if (changes.surface)
    for (std::size_t y = 0; y < row_drawn_at_.size(); ++y)
      if (row_drawn_at_[y] > reader.surface_changes) changes.rows.set(y);
  reader.cursor_moves = cursor_moves_;
  reader.surface_changes = surface_changes_;
  return changes;
}

// The slot stays and a later mark() may reuse it, so the old mark must not be used again.
void ChangeLog::forget(Mark mark) const { readers_[mark].live = false; }

}  // namespace symulacje
