#include "core/screen.hpp"

namespace symulacje {

Screen::Screen() : painted_(log_.mark()) {}

void Screen::write_standard(std::string_view cp852) {
  for (char c : cp852) text_.put_standard(static_cast<std::uint8_t>(c));
  text_changed();
}

void Screen::write_direct(std::string_view cp852) {
  for (char c : cp852) text_.put_direct(static_cast<std::uint8_t>(c));
  text_changed();
}

void Screen::text_changed() {
  // Painted once a write is done, not as each cell changes: a cell written
  // twice in one write is painted once, as it ended.
  const ScreenChanges changes = log_.take(painted_);
  if (!surface_open_) return;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    const auto& changed = changes.cells[static_cast<std::size_t>(row)];
    if (changed.none()) continue;
    for (int column = 0; column < TextScreen::kColumns; ++column)
      if (changed.test(static_cast<std::size_t>(column))) painter_.text_cell(column, row, text_.at(column, row));
  }
}

void Screen::open_surface() {
  surface_open_ = true;
  painter_.reset();
  // Text from before the surface opened is not on it.
  log_.take(painted_);
  log_.everything();
}

void Screen::close_surface() {
  surface_open_ = false;
  log_.take(painted_);
  log_.everything();
}

}  // namespace symulacje
