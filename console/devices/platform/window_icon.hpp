// The windows' icon: the picture of the desktop entry's icon
// (packaging/symulacje.svg), drawn here shape by shape in the 16 colours,
// so that a window shows it without an SVG renderer.
#pragma once

#include <array>
#include <cstdint>

namespace symulacje {

struct WindowIcon {
  static constexpr int kSize = 64;
  static constexpr std::uint8_t kClear = 0xFF;
  // Colour numbers, row by row; kClear where the icon is transparent.
  std::array<std::uint8_t, kSize * kSize> colours;
  std::uint8_t at(int x, int y) const { return colours[static_cast<std::size_t>(y * kSize + x)]; }
};

WindowIcon window_icon();

}  // namespace symulacje
