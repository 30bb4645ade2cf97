// What a live device (a window, the page) shows of a display at a moment:
// the text picture with blinking characters and the cursor in their phase,
// or the graphics surface; and whether that differs from what it showed
// last, so that an unchanged screen is not drawn again.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "devices/device.hpp"
#include "devices/picture/text_picture.hpp"

namespace symulacje {

class LiveScreen {
 public:
  using Clock = std::chrono::steady_clock;
  // Blinking characters show and hide every half second; the cursor blinks
  // twice as fast.
  static constexpr std::chrono::milliseconds kBlinkPhase{500};
  static constexpr std::chrono::milliseconds kCursorPhase{250};

  // Colour numbers, row by row; valid until the next call of `frame`.
  struct Picture {
    const std::uint8_t* colours;
    int width;
    int height;
  };

  explicit LiveScreen(Clock::time_point start) : start_(start) {}

  // The picture to show at `now`, or nullopt when the one returned last is
  // still right. Without `cursor`, the cursor is not drawn and blinking
  // characters show (a screen left standing after the run).
  std::optional<Picture> frame(const Display& display, Clock::time_point now, bool cursor = true);
  // When the text screen's picture next changes by itself (blink or cursor);
  // a second on the graphics surface, which never does.
  Clock::time_point next_change(const Display& display, Clock::time_point now) const;
  // What was shown is no longer there (a new canvas): the next frame is drawn.
  void forget() { shown_.reset(); }

 private:
  struct Shown {
    bool graphics = false;
    std::uint64_t generation = 0;
    TextCells cells{};
    std::optional<CellPosition> cursor;
    bool blink_visible = true;
    bool operator==(const Shown&) const = default;
  };
  bool phase_visible(Clock::time_point now, std::chrono::milliseconds phase) const {
    return ((now - start_) / phase) % 2 == 0;
  }

  Clock::time_point start_;
  std::optional<Shown> shown_;
  TextPicture picture_;
};

}  // namespace symulacje
