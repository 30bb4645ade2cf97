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
  // exchange() on `count` pixels of row `y` from `x` (all on the surface),
  // calling `taken(number)` for each number they had other than kNone.
  template <class Taken>
  void exchange_row(int x, int y, int count, std::uint16_t number, Taken&& taken) {
    if (number == kNone && empty()) return;
    const int end = x + count;
    while (x < end) {
      constexpr int kWidth = static_cast<int>(kTileSize);
      const int stop = std::min(end, (x / kWidth + 1) * kWidth);
      if (Tile* tile = tile_at(x, y, number != kNone))
        for (std::size_t i = offset_of(x, y), last = i + static_cast<std::size_t>(stop - x); i < last; ++i) {
          if ((*tile)[i] != kNone) taken((*tile)[i]);
          (*tile)[i] = number;
        }
      x = stop;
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
