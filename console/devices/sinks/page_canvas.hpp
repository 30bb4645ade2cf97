// The screen on the page's canvas (devices/platform/page.hpp): the text
// screen as the old text mode drew it, blinking and with its cursor, or the
// graphics surface; and beside it, for copying and for screen readers, the
// screen as text, the text as it was written, and at a key wait what the
// graphics surface shows.
#pragma once

#include <cstdint>
#include <string>

#include "core/change_log.hpp"
#include "core/screen.hpp"
#include "devices/frame_pace.hpp"
#include "devices/picture/live_picture.hpp"
#include "devices/screen_sink.hpp"

namespace symulacje {

// While the program works without waiting (a long drawing, typed keys
// taken one after another), the page gets its turn about 60 times a
// second.
inline constexpr FramePace kPagePace{std::chrono::microseconds(16667), 0, FramePace::When::Paced,
                                     FramePace::When::Always};

class PageCanvas final : public ScreenSink {
 public:
  explicit PageCanvas(const Screen& screen);
  ~PageCanvas() override;

  void show(const Moment& moment) override;
  std::optional<Clock::time_point> next_change(Clock::time_point now) const override;
  void text_written(std::string_view cp852) override;
  void redraw() override { picture_.forget(); }
  // The last screen stays on the page, without the cursor: nothing reads
  // keys any more.
  void shutdown() override;

 private:
  void draw(Clock::time_point now, bool cursor = true);
  // Before a key wait on the surface: its drawn texts and whether its
  // picture is new, when either changed.
  void describe_surface();

  const Screen& screen_;
  LivePicture picture_;
  // Where the screen's text, as last given to the page, and the surface,
  // as last described, stand in the log.
  ChangeLog::Mark text_mark_;
  ChangeLog::Mark described_mark_;
  std::string shown_text_;
  bool shown_text_graphics_ = false;
  FramePace pace_ = kPagePace;
  // What describe_surface said last.
  std::uint64_t drawing_ = 0;
  std::string drawn_;
  int pictures_ = 0;
};

}  // namespace symulacje
