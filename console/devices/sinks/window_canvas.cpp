#include "devices/sinks/window_canvas.hpp"

#include <algorithm>
#include <utility>

#include "devices/platform/sdl_window.hpp"

namespace symulacje {

WindowCanvas::WindowCanvas(const Screen& screen, SdlWindow& window, std::function<DisplayWatch*()> watch, Pacing pacing)
    : screen_(screen), window_(&window), watch_(std::move(watch)), pacing_(pacing), picture_(screen, Clock::now()) {}

void WindowCanvas::draw(Clock::time_point now) {
  if (window_ == nullptr) return;
  const auto frame = picture_.frame(now);
  if (!frame) return;
  const DisplayWatch::Inside inside(watch_());
  const auto& area = frame->changed;
  window_->show({frame->colours, frame->width, frame->height}, {area.x, area.y, area.width, area.height});
}

void WindowCanvas::show(const Moment& moment) {
  switch (moment.why) {
    case Moment::Why::Present:
      if (pacing_.skip_when_keys_wait && moment.keys_waiting) return;
      draw(moment.now);
      return;
    case Moment::Why::Wait:
      if (!pacing_.paced_while_waiting) {
        draw(moment.now);
        return;
      }
      break;
    case Moment::Why::Frame: break;
  }
  if (moment.now < next_frame_) return;
  draw(moment.now);
  const auto done = Clock::now();
  const auto spent = pacing_.showing_share > 0 ? (done - moment.now) * (pacing_.showing_share - 1) : Clock::duration{};
  next_frame_ = (pacing_.showing_share > 0 ? done : moment.now) + std::max<Clock::duration>(pacing_.interval, spent);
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
