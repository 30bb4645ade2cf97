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
  if (has_owners_) owners_.zero();
  has_owners_ = false;
  owned_rows_.reset();
  texts_.clear();
  ++generation_;
}

void Framebuffer::fill_rect(int left, int top, int right, int bottom, std::uint8_t colour) {
  const auto width = static_cast<std::size_t>(right - left + 1);
  for (int y = top; y <= bottom; ++y) {
    const std::size_t first = index(left, y);
    if (owned_rows_[static_cast<std::size_t>(y)])
      for (std::size_t i = first; i < first + width; ++i) release(i);
    std::fill_n(pixels_.data() + first, width, colour);
  }
  ++generation_;
}

std::uint16_t Framebuffer::add_text(SurfaceText text) {
  if (texts_.size() >= kMostTexts) drop_covered_texts();
  if (texts_.size() >= kMostTexts) return kNoText;
  static_assert(kNoText == 0, "a surface's pixels start without a text");
  has_owners_ = true;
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
  const std::size_t i = index(x, y);
  release(i);
  pixels_[i] = colour;
  owners_[i] = number;
  owned_rows_[static_cast<std::size_t>(y)] = true;
  ++text.pixels;
  ++text.kept;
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
  for (std::uint16_t& owner : owners_) owner = renumbered[owner];
}

}  // namespace symulacje
