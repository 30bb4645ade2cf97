// A surface to be shown in character cells: its pixels, the texts drawn on
// it, and which text holds each pixel. The graphics surface is one; tests
// make tiny ones.
#pragma once

#include <cstdint>
#include <vector>

#include "core/framebuffer.hpp"
#include "core/surface_text.hpp"
#include "core/surface_text_map.hpp"

namespace symulacje {

struct SurfaceView {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;  // row by row
  // The number of the text holding each pixel (texts[n - 1]); null when
  // no text holds any.
  const SurfaceTextMap* text_map = nullptr;
  const std::vector<SurfaceText>* texts = nullptr;

  static SurfaceView of(const Framebuffer& fb) {
    return SurfaceView{Framebuffer::kWidth, Framebuffer::kHeight, fb.data(), &fb.text_map(), &fb.texts()};
  }
  std::uint8_t colour(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  std::uint16_t text_at(int x, int y) const { return text_map == nullptr ? SurfaceTextMap::kNone : text_map->at(x, y); }
};

}  // namespace symulacje
