/*
 * Keeps the surface's colours in step with a record of which text holds which pixel. A text first
 * gets a number from add_text and is then drawn under it; drawing over a held pixel changes its
 * owner in the text map and lowers the earlier owner's kept count. Changes go to the log, whose
 * count tells data() when its row-by-row copy is out of date.
 */
#include "core/framebuffer.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace symulacje {
namespace {

// Numbers are 16-bit and 0 means no text, which leaves 1 to 65535.
constexpr std::size_t kMostTexts = std::numeric_limits<std::uint16_t>::max();

}  // namespace

Framebuffer& Framebuffer::operator=(const Framebuffer& other) {
  if (this == &other) return *this;
  pixels_ = other.pixels_;
  text_map_ = other.text_map_;
  text_rows_ = other.text_rows_;
  texts_ = other.texts_;
  // The log and the row copy stay this surface's own, so the whole area is reported as changed.
  changed(0, 0, kWidth - 1, kHeight - 1);
  return *this;
}

void Framebuffer::clear(std::uint8_t colour) {
  pixels_.fill(colour);
  text_map_.clear();
  text_rows_.reset();
  texts_.clear();
  changed(0, 0, kWidth - 1, kHeight - 1);
}

void Framebuffer::fill_rect(int left, int top, int right, int bottom, std::uint8_t colour) {
  const int width = right - left + 1;
  // text_rows_ keeps its bits here: a bit left set only costs set() a lookup.
  text_map_.exchange_block(left, top, width, bottom - top + 1, kNoText,
                           [this](std::uint16_t owner, int pixels) { taken_over(owner, pixels); });
  pixels_.fill_block(left, top, width, bottom - top + 1, colour);
  changed(left, top, right, bottom);
}

const std::uint8_t* Framebuffer::data() const {
  // An empty rows_copied_at_ differs from any count, so the first call copies.
  if (rows_copied_at_ != log_->surface_changes()) {
    rows_.resize(static_cast<std::size_t>(kWidth * kHeight));
    pixels_.copy_rows(rows_.data());
    rows_copied_at_ = log_->surface_changes();
  }
  return rows_.data();
}

std::uint16_t Framebuffer::add_text(SurfaceText text) {
  // Dropping texts renumbers the rest, so a number obtained before this call may no longer fit its
  // text.
  if (texts_.size() >= kMostTexts) drop_covered_texts();
  if (texts_.size() >= kMostTexts) return kNoText;
  static_assert(kNoText == 0, "a surface's pixels start without a text");
  text.pixels = 0;
  text.kept = 0;
  text.clipped = false;
  texts_.push_back(std::move(text));
  return static_cast<std::uint16_t>(texts_.size());
}

void Framebuffer::set_text_bits(int x, int y, std::uint8_t bits, std::uint8_t colour, std::uint16_t number) {
  if (number == kNoText) {
    for (int i = 0; i < 8; ++i)
      if (bits & (0x80 >> i)) set(x + i, y, colour);
    return;
  }
  SurfaceText& text = texts_[number - 1u];
  int drawn = 0;
  int left = kWidth, right = -1;
  // Only the set bits, each the pixel 7 - its place to the right of x.
  for (unsigned rest = bits; rest != 0; rest &= rest - 1) {
    // For bits 0x12 the places are 1 and 4, giving x + 6 and then x + 3.
    const int px = x + 7 - std::countr_zero(rest);
    if (px < 0 || y < 0 || px >= kWidth || y >= kHeight) {
      text.clipped = true;
      continue;
    }
    // If this text already holds the pixel, the loss is made up by kept += drawn below.
    if (const std::uint16_t owner = text_map_.exchange(px, y, number); owner != kNoText) taken_over(owner, 1);
    pixels_.set(px, y, colour);
    left = std::min(left, px);
    right = std::max(right, px);
    ++drawn;
  }
  // This also keeps a y outside the surface from indexing text_rows_.
  if (drawn == 0) return;
  text_rows_[static_cast<std::size_t>(y)] = true;
  text.pixels += drawn;
  text.kept += drawn;
  changed(left, y, right, y);
}

void Framebuffer::set_text_block(int x, int y, int width, int height, const std::uint8_t* colours,
                                 std::uint16_t number) {
  if (number == kNoText) {
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) set(x + column, y + row, *colours++);
    return;
  }
  text_map_.exchange_block(x, y, width, height, number,
                           [this](std::uint16_t owner, int pixels) { taken_over(owner, pixels); });
  pixels_.copy_block(x, y, width, height, colours);
  for (int row = y; row < y + height; ++row) text_rows_[static_cast<std::size_t>(row)] = true;
  SurfaceText& text = texts_[number - 1u];
  text.pixels += width * height;
  text.kept += width * height;
  changed(x, y, x + width - 1, y + height - 1);
}

void Framebuffer::drop_covered_texts() {
  // Indexed by old number: kept counts 5, 0, 3 give 0, 1, 0, 2, so the third text becomes number
  // 2.
  std::vector<std::uint16_t> renumbered(texts_.size() + 1, kNoText);
  std::vector<SurfaceText> kept;
  for (std::size_t n = 0; n < texts_.size(); ++n)
    if (texts_[n].kept > 0) {
      kept.push_back(std::move(texts_[n]));
      renumbered[n + 1] = static_cast<std::uint16_t>(kept.size());
    }
  texts_ = std::move(kept);
  text_map_.renumber(renumbered);
}

}  // namespace symulacje
