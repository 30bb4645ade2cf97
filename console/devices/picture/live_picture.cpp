/*
 * Keeps a picture of the screen up to date and reports the rectangle that changed. Each call of
 * `frame` takes the changes logged for its mark, then either points at the graphics surface or
 * redraws the touched cells of its own text picture. What the last frame showed (mode, cursor,
 * blink phase) is remembered and compared with the present, which finds the changes that come from
 * time alone. `current` relies on the same memory to choose between the two pictures.
 */
#include "devices/picture/live_picture.hpp"

#include <algorithm>

namespace symulacje {
namespace {

// The smallest rectangle holding both.
LivePicture::Area joined(const LivePicture::Area& a, const LivePicture::Area& b) {
  // Width 0 means no area yet. Without these two checks the empty area's corner at 0, 0 would
  // stretch the result to the top left.
  if (a.width == 0) return b;
  if (b.width == 0) return a;
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  // For {8, 16, 8, 16} and {24, 0, 8, 16} this gives {8, 0, 24, 32}.
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

LivePicture::Area cell_area(int column, int row) {
  return {column * TextPicture::kCellWidth, row * TextPicture::kCellHeight, TextPicture::kCellWidth,
          TextPicture::kCellHeight};
}

}  // namespace

LivePicture::LivePicture(const Screen& screen, Clock::time_point start)
    : screen_(screen), mark_(screen.changes().mark()), start_(start) {}

LivePicture::~LivePicture() { screen_.changes().forget(mark_); }

LivePicture::Frame LivePicture::surface_frame(const ScreenChanges& changes, bool whole) const {
  Frame frame{screen_.surface().data(), Framebuffer::kWidth, Framebuffer::kHeight, {}};
  if (whole) {
    frame.changed = {0, 0, Framebuffer::kWidth, Framebuffer::kHeight};
    return frame;
  }
  // The rows drawn on, whole: the first to the last of them.
  for (int y = 0; y < Framebuffer::kHeight; ++y)
    if (changes.rows.test(static_cast<std::size_t>(y)))
      frame.changed = joined(frame.changed, {0, y, Framebuffer::kWidth, 1});
  return frame;
}

std::optional<LivePicture::Frame> LivePicture::frame(Clock::time_point now, bool cursor) {
  const ScreenChanges changes = screen_.changes().take(mark_);
  if (screen_.surface_open()) {
    // Coming from text, nothing of the surface is on show yet, so the marked rows alone would not
    // be enough.
    const bool whole = whole_ || changes.everything || !shown_graphics_;
    whole_ = false;
    shown_graphics_ = true;
    if (!whole && !changes.surface) return std::nullopt;
    Frame frame = surface_frame(changes, whole);
    if (frame.changed.width == 0) return std::nullopt;
    return frame;
  }

  const TextScreen& text = screen_.text();
  std::optional<CellPosition> cursor_now;
  if (cursor && phase_visible(now, kCursorPhase)) cursor_now = CellPosition{text.cursor_column(), text.cursor_row()};
  // With no blinking cells this stays true, so a passing blink phase does not count as a change.
  const bool blink_now = !cursor || phase_visible(now, kBlinkPhase) || !has_blinking_cells(text);
  const bool whole = whole_ || changes.everything || shown_graphics_;
  const bool blink_changed = blink_now != shown_blink_visible_;
  const bool cursor_changed = cursor_now != shown_cursor_;
  whole_ = false;
  shown_graphics_ = false;
  Area area;
  const auto draw = [&](int column, int row) {
    // The cursor is judged by `cursor_now`, so drawing the cell it has left wipes the underline.
    picture_.draw_cell(column, row, text.at(column, row), blink_now,
                       cursor_now && cursor_now->column == column && cursor_now->row == row);
    area = joined(area, cell_area(column, row));
  };
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const bool changed = whole ||
                           changes.cells[static_cast<std::size_t>(row)].test(static_cast<std::size_t>(column)) ||
                           (blink_changed && (text.at(column, row).attr & 0x80));
      if (changed) draw(column, row);
    }
  if (cursor_changed) {
    // Where the cursor was, and where it is.
    if (shown_cursor_) draw(shown_cursor_->column, shown_cursor_->row);
    if (cursor_now) draw(cursor_now->column, cursor_now->row);
  }
  shown_cursor_ = cursor_now;
  shown_blink_visible_ = blink_now;
  if (area.width == 0) return std::nullopt;
  return Frame{picture_.data(), TextPicture::kWidth, TextPicture::kHeight, area};
}

LivePicture::Frame LivePicture::current() const {
  if (shown_graphics_)
    return Frame{screen_.surface().data(),
                 Framebuffer::kWidth,
                 Framebuffer::kHeight,
                 {0, 0, Framebuffer::kWidth, Framebuffer::kHeight}};
  return Frame{
      picture_.data(), TextPicture::kWidth, TextPicture::kHeight, {0, 0, TextPicture::kWidth, TextPicture::kHeight}};
}

std::optional<LivePicture::Clock::time_point> LivePicture::next_change(Clock::time_point now) const {
  if (screen_.surface_open()) return std::nullopt;
  // Whole cursor phases passed, plus one: 600 ms after the start gives 600 / 250 = 2, so the
  // change is at 750 ms. A blink phase is two cursor phases long, so its turns fall on these times
  // too.
  return start_ + ((now - start_) / kCursorPhase + 1) * kCursorPhase;
}

}  // namespace symulacje
