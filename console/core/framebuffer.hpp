// The 640x480 graphics surface: one colour number (0..15) per pixel, and
// the texts drawn on it with the pixels each of them still holds.
#pragma once

#include <cstdint>
#include <vector>

#include "core/surface_text.hpp"
#include "core/surface_text_map.hpp"
#include "core/zeroed_array.hpp"

namespace symulacje {

class Framebuffer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  // No text holds the pixel.
  static constexpr std::uint16_t kNoText = SurfaceTextMap::kNone;

  void clear(std::uint8_t colour = 0);
  std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
  // Silently ignores what lies outside the surface.
  void set(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    release(x, y);
    pixels_[index(x, y)] = colour;
    ++generation_;
  }
  // The rectangle's pixels (inclusive, all on the surface) in one colour,
  // as set() on each of them would leave them.
  void fill_rect(int left, int top, int right, int bottom, std::uint8_t colour);
  const std::uint8_t* data() const { return pixels_.data(); }
  // Grows with every change, so a device can tell whether to redraw.
  std::uint64_t generation() const { return generation_; }

  // Records a text about to be drawn (its pixel counts are kept here) and
  // returns its number for set_text; kNoText when no more can be recorded,
  // and the text is then drawn as plain pixels.
  std::uint16_t add_text(SurfaceText text);
  // A pixel of text `number`; outside the surface it marks the text clipped.
  void set_text(int x, int y, std::uint8_t colour, std::uint16_t number);
  // set_text() on a rectangle of `width` by `height` pixels from (x, y), all
  // on the surface, in the colours given row by row.
  void set_text_block(int x, int y, int width, int height, const std::uint8_t* colours, std::uint16_t number);

  // The texts in the order drawn; number n is texts()[n - 1].
  const std::vector<SurfaceText>& texts() const { return texts_; }
  // The number of the text that holds a pixel, or kNoText.
  std::uint16_t text_at(int x, int y) const { return text_map_.at(x, y); }
  const SurfaceTextMap& text_map() const { return text_map_; }

 private:
  static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * kWidth + x); }
  // Text `number` no longer holds `pixels` of its pixels.
  void taken_over(std::uint16_t number, int pixels) { texts_[number - 1u].kept -= pixels; }
  void release(int x, int y) {
    if (const std::uint16_t owner = text_map_.take(x, y); owner != kNoText) taken_over(owner, 1);
  }
  // Forgets the texts that hold no pixel any more, renumbering the rest.
  void drop_covered_texts();

  // Zeros that cost nothing until drawn on: a run that never draws never
  // touches them.
  ZeroedArray<std::uint8_t, kWidth * kHeight> pixels_;
  SurfaceTextMap text_map_{kWidth, kHeight};
  std::vector<SurfaceText> texts_;
  std::uint64_t generation_ = 0;
};

}  // namespace symulacje
