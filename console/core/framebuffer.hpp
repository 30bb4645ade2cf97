// The 640x480 graphics surface: one colour number (0..15) per pixel, and
// the texts drawn on it with the pixels each of them still holds.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/change_log.hpp"
#include "core/pixel_strips.hpp"
#include "core/surface_text.hpp"
#include "core/surface_text_map.hpp"

namespace symulacje {

class Framebuffer {
 public:
  static constexpr int kWidth = PixelStrips::kWidth;
  static constexpr int kHeight = PixelStrips::kHeight;
  // No text holds the pixel.
  static constexpr std::uint16_t kNoText = SurfaceTextMap::kNone;

  // Changes are recorded in `log` when there is one.
  // Changes are recorded in `log`, or in a log of its own.
  explicit Framebuffer(ChangeLog* log = nullptr) : log_(log != nullptr ? log : &own_log_) {}
  // A copy is a surface of its own, recording in a log of its own.
  Framebuffer(const Framebuffer& other) : log_(&own_log_) { *this = other; }
  Framebuffer& operator=(const Framebuffer& other);

  void clear(std::uint8_t colour = 0);
  std::uint8_t at(int x, int y) const { return pixels_.at(x, y); }
  // Silently ignores what lies outside the surface.
  void set(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    if (text_rows_[static_cast<std::size_t>(y)]) release(x, y);
    pixels_.set(x, y, colour);
    log_->pixel(x, y);
  }
  // The rectangle's pixels (inclusive, all on the surface) in one colour,
  // as set() on each of them would leave them.
  void fill_rect(int left, int top, int right, int bottom, std::uint8_t colour);
  // Row by row, as the devices read them: a copy made when first asked for
  // after a change, so that drawing itself touches only the tiles it needs.
  const std::uint8_t* data() const;

  // Records a text about to be drawn (its pixel counts are kept here) and
  // returns its number for drawing it; kNoText when no more can be recorded,
  // and the text is then drawn as plain pixels.
  std::uint16_t add_text(SurfaceText text);
  // Pixels of text `number`: of the 8 from (x, y) rightwards, those whose
  // bit is set in `bits` (the leftmost the highest). One outside the
  // surface marks the text clipped.
  void set_text_bits(int x, int y, std::uint8_t bits, std::uint8_t colour, std::uint16_t number);
  // The pixels of text `number` in a rectangle of `width` by `height` from
  // (x, y), all on the surface, in the colours given row by row.
  void set_text_block(int x, int y, int width, int height, const std::uint8_t* colours, std::uint16_t number);

  // The texts in the order drawn; number n is texts()[n - 1].
  const std::vector<SurfaceText>& texts() const { return texts_; }
  // The number of the text that holds a pixel, or kNoText.
  std::uint16_t text_at(int x, int y) const { return text_map_.at(x, y); }
  const SurfaceTextMap& text_map() const { return text_map_; }

 private:
  // Text `number` no longer holds `pixels` of its pixels.
  void taken_over(std::uint16_t number, int pixels) { texts_[number - 1u].kept -= pixels; }
  void release(int x, int y) {
    if (const std::uint16_t owner = text_map_.take(x, y); owner != kNoText) taken_over(owner, 1);
  }
  // Forgets the texts that hold no pixel any more, renumbering the rest.
  void drop_covered_texts();
  void changed(int left, int top, int right, int bottom) { log_->pixels(left, top, right, bottom); }

  ChangeLog own_log_;
  ChangeLog* log_;
  PixelStrips pixels_;
  mutable std::vector<std::uint8_t> rows_;
  // The log's count of surface changes when rows_ was copied; none yet.
  mutable std::optional<std::uint64_t> rows_copied_at_;
  SurfaceTextMap text_map_{kWidth, kHeight};
  // The rows where a text was drawn since the surface was cleared: a pixel
  // drawn elsewhere need not be looked for in the text map.
  std::bitset<kHeight> text_rows_;
  std::vector<SurfaceText> texts_;
};

}  // namespace symulacje
