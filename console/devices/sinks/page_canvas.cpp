/*
 * Sends the page a picture of the screen and, beside it, the same screen as text. Calls come in
 * through show, which asks the pace first, then draws, and then either describes the surface (at a
 * key wait) or gives the page its turn. The text and the description each have their own mark in
 * the screen's change log, so taking the changes for one leaves them pending for the other.
 */
#include "devices/sinks/page_canvas.hpp"

#include <utility>

#include "core/cp852.hpp"
#include "devices/platform/page.hpp"
#include "devices/sinks/screen_text.hpp"

namespace symulacje {
PageCanvas::PageCanvas(const Screen& screen)
    : screen_(screen),
      picture_(screen, Clock::now()),
      text_mark_(screen.changes().mark()),
      described_mark_(screen.changes().mark()) {}

PageCanvas::~PageCanvas() {
  // The log belongs to the screen, so the screen must outlive this sink.
  screen_.changes().forget(text_mark_);
  screen_.changes().forget(described_mark_);
}

void PageCanvas::draw(Clock::time_point now, bool cursor) {
  const auto frame = picture_.frame(now, cursor);
  // Leaving here does not touch the text mark, so a text change stays in the log for a later draw.
  if (!frame) return;
  page::show(frame->colours, frame->width, frame->height);
  // The text, when what it is made of changed and it reads differently.
  if (!screen_.changes().take(text_mark_).any()) return;
  const bool graphics = screen_.surface_open();
  std::string text = graphics ? surface_text(screen_.surface()) : screen_text(screen_.text());
  // The mode is compared as well, because both modes can give the same text, such as an empty one.
  if (graphics == shown_text_graphics_ && text == shown_text_) return;
  page::screen_text(text, graphics);
  shown_text_ = std::move(text);
  shown_text_graphics_ = graphics;
}

void PageCanvas::describe_surface() {
  const ScreenChanges changes = screen_.changes().take(described_mark_);
  if (!screen_.surface_open() || !(changes.surface || changes.everything)) return;
  const std::uint64_t signature = drawing_signature(screen_.surface());
  std::string drawn = drawn_text(screen_.surface());
  // The count lets the first description through even if it equals the initial values. After that
  // the number rises only with a new signature: if only the drawn text differs, it is sent again
  // under the same number.
  if (signature == drawing_ && drawn == drawn_ && pictures_ > 0) return;
  if (signature != drawing_ || pictures_ == 0) ++pictures_;
  drawing_ = signature;
  page::surface(drawn, pictures_);
  drawn_ = std::move(drawn);
}

void PageCanvas::show(const Moment& moment) {
  if (!pace_.due(moment)) return;
  draw(moment.now);
  if (moment.why == Moment::Why::Wait) {
    describe_surface();
  } else if (moment.why == Moment::Why::Frame || moment.keys_waiting) {
    // A frame while the program works without waiting: the page's turn,
    // its timers and events.
    page::pause();
  }
  pace_.shown(moment);
}

std::optional<Clock::time_point> PageCanvas::next_change(Clock::time_point now) const {
  const auto change = picture_.next_change(now);
  // A millisecond late, so that the phase has surely changed.
  if (change) return *change + std::chrono::milliseconds(1);
  return std::nullopt;
}

void PageCanvas::text_written(std::string_view cp852) { page::write(cp852_to_utf8(cp852)); }

// Goes round the pace, so the last screen is drawn even when no frame is due.
void PageCanvas::shutdown() { draw(Clock::now(), false); }

}  // namespace symulacje
