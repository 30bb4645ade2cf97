// Which text holds each pixel of a surface. Texts cover little of a
// surface, so the map is kept in tiles of 8x8 pixels made only where a text
// is drawn: a few labels cost a few small tiles, where a map of every pixel
// would bring in pages all over its 600 KiB.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace symulacje {

class SurfaceTextMap {
 public:
  // No text holds the pixel.
  static constexpr std::uint16_t kNone = 0;

  SurfaceTextMap(int width, int height);
  SurfaceTextMap(const SurfaceTextMap& other);
  SurfaceTextMap& operator=(const SurfaceTextMap& other);

  // Whether no text was put since it was made or cleared.
  bool empty() const { return index_.empty(); }
  std::uint16_t at(int x, int y) const {
    if (index_.empty()) return kNone;
    const std::uint16_t tile = index_[tile_of(x, y)];
    return tile == 0 ? kNone : tiles_[tile - 1u][offset_of(x, y)];
  }
  // Puts `number` on a pixel of the surface and returns the number it had.
  std::uint16_t exchange(int x, int y, std::uint16_t number) {
    Tile* tile = tile_at(x, y, number != kNone);
    return tile == nullptr ? kNone : std::exchange((*tile)[offset_of(x, y)], number);
  }
  // exchange(x, y, kNone), on the path of every pixel drawn.
  std::uint16_t take(int x, int y) {
    if (index_.empty()) return kNone;
    const std::uint16_t tile = index_[tile_of(x, y)];
    return tile == 0 ? kNone : std::exchange(tiles_[tile - 1u][offset_of(x, y)], kNone);
  }
  // exchange() on each pixel of a rectangle on the surface, `width` by
  // `height` from (x, y), calling `taken(number, pixels)` for the numbers
  // other than kNone that its pixels had; a tile at a time.
  template <class Taken>
  void exchange_block(int x, int y, int width, int height, std::uint16_t number, Taken&& taken) {
    if (number == kNone && empty()) return;
    constexpr int kSize = static_cast<int>(kTileSize);
    for (int top = y / kSize * kSize; top < y + height; top += kSize)
      for (int left = x / kSize * kSize; left < x + width; left += kSize) {
        Tile* tile = tile_at(left, top, number != kNone);
        if (tile == nullptr) continue;
        const int x0 = std::max(x, left) - left, x1 = std::min(x + width, left + kSize) - left;
        const int y0 = std::max(y, top) - top, y1 = std::min(y + height, top + kSize) - top;
        if (x0 == 0 && x1 == kSize && y0 == 0 && y1 == kSize) {
          exchange_run(tile->data(), tile->size(), number, taken);
          continue;
        }
        for (int row = y0; row < y1; ++row)
          exchange_run(tile->data() + offset_of(x0, row), static_cast<std::size_t>(x1 - x0), number, taken);
      }
  }

  // No text holds any pixel; the tiles go.
  void clear();
  // Gives every pixel's text the number `numbers[old number]`.
  void renumber(const std::vector<std::uint16_t>& numbers);

 private:
  static constexpr std::size_t kTileSize = 8;
  using Tile = std::array<std::uint16_t, kTileSize * kTileSize>;

  // Coordinates on the surface are never negative.
  std::size_t tile_of(int x, int y) const {
    return static_cast<std::size_t>(y) / kTileSize * tiles_across_ + static_cast<std::size_t>(x) / kTileSize;
  }
  static std::size_t offset_of(int x, int y) {
    return static_cast<std::size_t>(y) % kTileSize * kTileSize + static_cast<std::size_t>(x) % kTileSize;
  }
  // `count` numbers in a row. Most often they are all one number (none, or
  // the one text that covered a cell), which one pass finds out.
  template <class Taken>
  static void exchange_run(std::uint16_t* held, std::size_t count, std::uint16_t number, Taken& taken) {
    const std::uint16_t first = held[0];
    bool same = true;
    for (std::size_t i = 1; i < count; ++i) same &= held[i] == first;
    if (!same) {
      for (std::size_t i = 0; i < count; ++i)
        if (held[i] != kNone) taken(held[i], 1);
    } else if (first != kNone) {
      taken(first, static_cast<int>(count));
    }
    std::fill_n(held, count, number);
  }
  // The tile holding a pixel; made when `make` says so, else null if none.
  Tile* tile_at(int x, int y, bool make) {
    if (index_.empty()) {
      if (!make) return nullptr;
      start();
    }
    std::uint16_t& number = index_[tile_of(x, y)];
    if (number != 0) return &tiles_[number - 1u];
    if (!make) return nullptr;
    tiles_.emplace_back();
    number = static_cast<std::uint16_t>(tiles_.size());
    return &tiles_.back();
  }
  // The index and the room for the tiles, at the first text.
  void start();

  std::size_t tiles_across_;
  std::size_t tiles_down_;
  // Per tile, its number in tiles_ counted from 1, or 0 while it has none;
  // empty until the first text.
  std::vector<std::uint16_t> index_;
  // Room for every tile is reserved with the first, so that they are
  // never moved and each page is first touched when a tile is made there.
  std::vector<Tile> tiles_;
};

}  // namespace symulacje
