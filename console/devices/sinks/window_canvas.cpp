/*
 * Shows the screen in a window, composing a picture and passing on just the area that changed. The
 * pace decides whether a moment is drawn at all. Shutdown clears the window pointer, after which
 * the other calls do nothing.
 */
#include "devices/sinks/window_canvas.hpp"

#include <algorithm>
#include <utility>

#include "devices/platform/sdl_window.hpp"

namespace symulacje {

WindowCanvas::WindowCanvas(const Screen& screen, SdlWindow& window, std::function<DisplayWatch*()> watch,
                           FramePace pace)
    : screen_(screen), window_(&window), watch_(std::move(watch)), pace_(pace), picture_(screen, Clock::now()) {}

void WindowCanvas::draw(Clock::time_point now) {
  if (window_ == nullptr) return;
  const auto frame = picture_.frame(now);
  if (!frame) return;
  // Marked only once there is a frame, so composing the picture does not count as a call on the
  // display.
  const DisplayWatch::Inside inside(watch_());
  const auto& area = frame->changed;
  window_->show({frame->colours, frame->width, frame->height}, {area.x, area.y, area.width, area.height});
}

void WindowCanvas::show(const Moment& moment) {
  if (!pace_.due(moment)) return;
  draw(moment.now);
  // Told after drawing, even when draw() found nothing changed.
  pace_.shown(moment);
}

std::optional<Clock::time_point> WindowCanvas::next_change(Clock::time_point now) const {
  if (window_ == nullptr) return std::nullopt;
  const auto change = picture_.next_change(now);
  // A millisecond late, so that the phase has surely changed.
  if (change) return *change + std::chrono::milliseconds(1);
  return std::nullopt;
}

void WindowCanvas::hand_over() {
  if (window_ != nullptr) window_->hide();
}

void WindowCanvas::take_back() {
  if (window_ == nullptr) return;
  window_->reveal();
  // As in redraw(), what was drawn before no longer counts.
  picture_.forget();
}

void WindowCanvas::shutdown() {
  if (window_ == nullptr) return;
  const DisplayWatch::Inside inside(watch_());
  window_->close();
  window_ = nullptr;
}

std::uint64_t WindowCanvas::repaints() const { return window_ != nullptr ? window_->repaints() : 0; }

}  // namespace symulacje
