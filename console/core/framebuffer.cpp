#include "core/framebuffer.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace symulacje {
namespace {

constexpr std::size_t kMostTexts = std::numeric_limits<std::uint16_t>::max();

}  // namespace

void Framebuffer::clear(std::uint8_t colour) {
  if (colour == 0)
    pixels_.zero();
  else
    pixels_.fill(colour);
  text_map_.clear();
  texts_.clear();
  ++generation_;
}

void Framebuffer::fill_rect(int left, int top, int right, int bottom, std::uint8_t colour) {
  const auto width = static_cast<std::size_t>(right - left + 1);
  for (int y = top; y <= bottom; ++y) {
    text_map_.exchange_row(left, y, static_cast<int>(width), kNoText,
                           [&](std::uint16_t owner) { --texts_[owner - 1u].kept; });
    std::fill_n(pixels_.data() + index(left, y), width, colour);
  }
  ++generation_;
}

std::uint16_t Framebuffer::add_text(SurfaceText text) {
  if (texts_.size() >= kMostTexts) drop_covered_texts();
  if (texts_.size() >= kMostTexts) return kNoText;
  static_assert(kNoText == 0, "a surface's pixels start without a text");
  text.pixels = 0;
  text.kept = 0;
  text.clipped = false;
  texts_.push_back(std::move(text));
  return static_cast<std::uint16_t>(texts_.size());
}

void Framebuffer::set_text(int x, int y, std::uint8_t colour, std::uint16_t number) {
  if (number == kNoText) {
    set(x, y, colour);
    return;
  }
  SurfaceText& text = texts_[number - 1u];
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
    text.clipped = true;
    return;
  }
  if (const std::uint16_t owner = text_map_.exchange(x, y, number); owner != kNoText) --texts_[owner - 1u].kept;
  pixels_[index(x, y)] = colour;
  ++text.pixels;
  ++text.kept;
  ++generation_;
}

void Framebuffer::set_text_row(int x, int y, const std::uint8_t* colours, int count, std::uint16_t number) {
  if (number == kNoText) {
    for (int i = 0; i < count; ++i) set(x + i, y, colours[i]);
    return;
  }
  text_map_.exchange_row(x, y, count, number, [&](std::uint16_t owner) { --texts_[owner - 1u].kept; });
  std::copy_n(colours, count, pixels_.data() + index(x, y));
  SurfaceText& text = texts_[number - 1u];
  text.pixels += count;
  text.kept += count;
  ++generation_;
}

void Framebuffer::drop_covered_texts() {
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
