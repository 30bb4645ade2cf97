#include "core/change_log.hpp"

#include <utility>

namespace symulacje {

ChangeLog::Mark ChangeLog::mark(Interest interest) const {
  Mark mark = 0;
  while (mark < readers_.size() && readers_[mark].live) ++mark;
  if (mark == readers_.size()) readers_.emplace_back();
  Reader& reader = readers_[mark];
  reader = Reader{};
  reader.live = true;
  reader.interest = interest;
  reader.changes.everything = true;
  reader.cursor_moves = cursor_moves_;
  reader.surface_changes = surface_changes_;
  list_regions();
  return mark;
}

ScreenChanges ChangeLog::take(Mark mark) const {
  Reader& reader = readers_[mark];
  ScreenChanges changes = std::exchange(reader.changes, ScreenChanges{});
  changes.cursor = reader.cursor_moves != cursor_moves_;
  changes.surface = reader.surface_changes != surface_changes_;
  reader.cursor_moves = cursor_moves_;
  reader.surface_changes = surface_changes_;
  return changes;
}

void ChangeLog::forget(Mark mark) const {
  readers_[mark].live = false;
  list_regions();
}

void ChangeLog::list_regions() const {
  regions_.clear();
  for (Reader& r : readers_)
    if (r.live && r.interest == Interest::Regions) regions_.push_back(&r);
}

}  // namespace symulacje
