// What a live device (a window, the page) shows of the screen at a moment:
// the text picture with blinking characters and the cursor in their phase,
// or the graphics surface; and which part of it changed since the last
// frame, from the screen's change log, so that only that part is shown
// anew and an unchanged screen costs nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/change_log.hpp"
#include "core/screen.hpp"
#include "devices/picture/text_picture.hpp"

namespace symulacje {

class LivePicture {
 public:
  using Clock = std::chrono::steady_clock;
  // Blinking characters show and hide every half second; the cursor blinks
  // twice as fast.
  static constexpr std::chrono::milliseconds kBlinkPhase{500};
  static constexpr std::chrono::milliseconds kCursorPhase{250};

  // A rectangle of the picture, in its pixels.
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
  };
  // Colour numbers, row by row, valid until the screen or this picture
  // next changes; `changed` is the part that differs from the frame before
  // (all of it for a new picture).
  struct Frame {
    const std::uint8_t* colours = nullptr;
    int width = 0;
    int height = 0;
    Area changed;
  };

  LivePicture(const Screen& screen, Clock::time_point start);
  ~LivePicture();
  LivePicture(const LivePicture&) = delete;
  LivePicture& operator=(const LivePicture&) = delete;

  // The picture at `now`, or nullopt when the one before is still right.
  // Without `cursor`, the cursor is not drawn and blinking characters show
  // (a screen left standing after the run).
  std::optional<Frame> frame(Clock::time_point now, bool cursor = true);
  // The picture as the last frame left it, whole.
  Frame current() const;
  // When the text screen's picture next changes by itself (blink or
  // cursor); never on the graphics surface.
  std::optional<Clock::time_point> next_change(Clock::time_point now) const;
  // What was shown is no longer there (a new canvas): the next frame is whole.
  void forget() { whole_ = true; }

 private:
  bool phase_visible(Clock::time_point now, std::chrono::milliseconds phase) const {
    return ((now - start_) / phase) % 2 == 0;
  }
  Frame surface_frame(const ScreenChanges& changes, bool whole) const;

  const Screen& screen_;
  ChangeLog::Mark mark_;
  Clock::time_point start_;
  TextPicture picture_;
  bool whole_ = true;  // the next frame is drawn whole
  bool shown_graphics_ = false;
  std::optional<CellPosition> shown_cursor_;
  bool shown_blink_visible_ = true;
};

}  // namespace symulacje
