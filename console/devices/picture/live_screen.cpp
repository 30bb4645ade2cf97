/*
 * Decides whether a display needs showing again by describing what it would show now and comparing
 * that with the description kept from the last frame returned. On a difference, text is redrawn
 * whole, while graphics are handed out straight from the surface.
 */
#include "devices/picture/live_screen.hpp"

namespace symulacje {

std::optional<LiveScreen::Picture> LiveScreen::frame(const Display& display, Clock::time_point now, bool cursor) {
  if (display.graphics_mode) {
    Shown now_shown;
    now_shown.graphics = true;
    // The generation stands in for the pixels: cells and cursor keep their defaults here, so only
    // it can differ between two graphics frames.
    now_shown.generation = display.graphics.generation();
    if (shown_ == now_shown) return std::nullopt;
    shown_ = now_shown;
    return Picture{display.graphics.data(), Framebuffer::kWidth, Framebuffer::kHeight};
  }
  Shown now_shown;
  now_shown.cells = cells_of(display.text);
  if (cursor && phase_visible(now, kCursorPhase))
    now_shown.cursor = CellPosition{display.text.cursor_column(), display.text.cursor_row()};
  // Held true when nothing blinks, so the phase alone causes no redraw.
  now_shown.blink_visible = !cursor || phase_visible(now, kBlinkPhase) || !has_blinking_cells(display.text);
  if (shown_ == now_shown) return std::nullopt;
  picture_.draw(now_shown.cells, now_shown.blink_visible, now_shown.cursor);
  shown_ = now_shown;
  return Picture{picture_.data(), TextPicture::kWidth, TextPicture::kHeight};
}

LiveScreen::Clock::time_point LiveScreen::next_change(const Display& display, Clock::time_point now) const {
  if (display.graphics_mode) return now + std::chrono::seconds(1);
  return start_ + ((now - start_) / kCursorPhase + 1) * kCursorPhase;
}

}  // namespace symulacje
