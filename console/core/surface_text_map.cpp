/*
 * Manages the storage behind a sparse per-pixel map of text numbers: an empty index_ means no
 * texts, and start() sizes it and reserves the tiles together.
 */
#include "core/surface_text_map.hpp"

namespace symulacje {

SurfaceTextMap::SurfaceTextMap(int width, int height)
    : tiles_across_((static_cast<std::size_t>(width) + kTileSize - 1) / kTileSize),
      tiles_down_((static_cast<std::size_t>(height) + kTileSize - 1) / kTileSize) {}

SurfaceTextMap::SurfaceTextMap(const SurfaceTextMap& other)
    : tiles_across_(other.tiles_across_), tiles_down_(other.tiles_down_) {
  *this = other;
}

SurfaceTextMap& SurfaceTextMap::operator=(const SurfaceTextMap& other) {
  if (this == &other) return *this;
  tiles_across_ = other.tiles_across_;
  tiles_down_ = other.tiles_down_;
  if (other.empty()) {
    clear();
    return *this;
  }
  index_ = other.index_;
  tiles_.clear();
  // Copying the vector itself need not keep the reserved room, and a later new tile could then
  // move the others.
  tiles_.reserve(index_.size());
  tiles_.insert(tiles_.end(), other.tiles_.begin(), other.tiles_.end());
  return *this;
}

void SurfaceTextMap::start() {
  const std::size_t tiles = tiles_across_ * tiles_down_;
  index_.assign(tiles, 0);
  tiles_.reserve(tiles);
}

void SurfaceTextMap::clear() {
  index_ = {};
  tiles_ = {};
}

void SurfaceTextMap::renumber(const std::vector<std::uint16_t>& numbers) {
  // Pixels without a text are looked up too, so numbers[0] must exist and be kNone.
  for (Tile& tile : tiles_)
    for (std::uint16_t& number : tile) number = numbers[number];
}

}  // namespace symulacje
