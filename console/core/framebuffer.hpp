// The 640x480 graphics surface: one colour number (0..15) per pixel, and
// the texts drawn on it with the pixels each of them still holds.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "core/surface_text.hpp"
#include "core/zeroed_array.hpp"

namespace symulacje {

class Framebuffer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  // No text holds the pixel.
  static constexpr std::uint16_t kNoText = 0;

  void clear(std::uint8_t colour = 0);
  std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
  // Silently ignores what lies outside the surface.
  void set(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    const std::size_t i = index(x, y);
    if (owned_rows_[static_cast<std::size_t>(y)]) release(i);
    pixels_[i] = colour;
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

  // The texts in the order drawn; number n is texts()[n - 1].
  const std::vector<SurfaceText>& texts() const { return texts_; }
  // The number of the text that holds a pixel, or kNoText.
  std::uint16_t text_at(int x, int y) const { return has_owners_ ? owners_[index(x, y)] : kNoText; }
  // Row by row like data(); null while no text was drawn.
  const std::uint16_t* text_numbers() const { return has_owners_ ? owners_.data() : nullptr; }

 private:
  static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * kWidth + x); }
  void release(std::size_t i) {
    if (const std::uint16_t owner = owners_[i]; owner != kNoText) {
      --texts_[owner - 1u].kept;
      owners_[i] = kNoText;
    }
  }
  // Forgets the texts that hold no pixel any more, renumbering the rest.
  void drop_covered_texts();

  // Zeros that cost nothing until drawn on: a run that never draws never
  // touches them.
  ZeroedArray<std::uint8_t, kWidth * kHeight> pixels_;
  // In use from the first text: a surface without text needs none.
  ZeroedArray<std::uint16_t, kWidth * kHeight> owners_;
  bool has_owners_ = false;
  // The rows where a text holds pixels: drawing elsewhere need not look at
  // (and so bring in) the text map's pages there.
  std::bitset<kHeight> owned_rows_;
  std::vector<SurfaceText> texts_;
  std::uint64_t generation_ = 0;
};

}  // namespace symulacje
