/*
 * Holds the pixels in one zeroed calloc block and works on it through strips_, which points at the
 * first page boundary inside. Copying goes from strips_ to strips_, because two blocks may need
 * different shifts to reach a boundary.
 */
#include "core/pixel_strips.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace symulacje {

PixelStrips::PixelStrips() { allocate(); }

PixelStrips::PixelStrips(const PixelStrips& other) {
  allocate();
  std::memcpy(strips_, other.strips_, kBytes);
}

PixelStrips& PixelStrips::operator=(const PixelStrips& other) {
  if (this != &other) std::memcpy(strips_, other.strips_, kBytes);
  return *this;
}

void PixelStrips::allocate() {
  // The old pixels stay until the new ones are had, so a failure leaves
  // the surface as it was.
  std::unique_ptr<std::uint8_t[], Free> fresh(static_cast<std::uint8_t*>(std::calloc(kBytes + kPage - 1, 1)));
  if (!fresh) throw std::bad_alloc();
  storage_ = std::move(fresh);
  const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
  // The outer remainder keeps an aligned address in place: 16 bytes past a boundary shifts by
  // 4080, but 0 past shifts by 0, not by 4096, which the kPage - 1 spare bytes could not cover.
  strips_ = storage_.get() + (kPage - address % kPage) % kPage;
}

void PixelStrips::fill_block(int x, int y, int width, int height, std::uint8_t colour) {
  each_piece(x, y, width, height,
             [&](std::size_t at, int, int, std::size_t pixels) { std::memset(strips_ + at, colour, pixels); });
}

void PixelStrips::copy_block(int x, int y, int width, int height, const std::uint8_t* colours) {
  each_piece(x, y, width, height, [&](std::size_t at, int column, int row, std::size_t pixels) {
    std::memcpy(strips_ + at, colours + row * width + column, pixels);
  });
}

void PixelStrips::fill(std::uint8_t colour) {
  // Zero replaces the block, so strips_ changes and bad_alloc may be thrown.
  if (colour == 0)
    allocate();
  else
    std::memset(strips_, colour, kBytes);
}

void PixelStrips::copy_rows(std::uint8_t* out) const {
  for (int y = 0; y < kHeight; ++y)
    for (std::size_t strip = 0; strip < kStrips; ++strip, out += kSide)
      std::memcpy(out, strips_ + index(static_cast<int>(strip * kSide), y), kSide);
}

}  // namespace symulacje
