// The 640x480 graphics surface: one colour number (0..15) per pixel.
#pragma once

#include <array>
#include <cstdint>

namespace symulacje {

class Framebuffer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  void clear(std::uint8_t colour = 0) {
    pixels_.fill(colour);
    ++generation_;
  }
  std::uint8_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }
  // Silently ignores what lies outside the surface.
  void set(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    pixels_[static_cast<std::size_t>(y * kWidth + x)] = colour;
    ++generation_;
  }
  const std::uint8_t* data() const { return pixels_.data(); }
  // Grows with every change, so a device can tell whether to redraw.
  std::uint64_t generation() const { return generation_; }

 private:
  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
  std::uint64_t generation_ = 0;
};

}  // namespace symulacje
