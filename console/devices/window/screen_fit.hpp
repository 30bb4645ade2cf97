// Where a picture goes in a window: the largest whole-number scale that
// fits, centred, so that every picture pixel becomes the same square of
// window pixels and nothing is blurred.
#pragma once

#include <algorithm>

namespace symulacje {

struct ScreenFit {
  int x = 0, y = 0;  // top-left corner in the window
  int scale = 1;
  int width = 0, height = 0;  // the scaled picture
};

// A window smaller than the picture still shows it at scale 1, from its
// top-left corner: cut at the far edges rather than shrunk.
constexpr ScreenFit fit_picture(int window_width, int window_height, int picture_width, int picture_height) {
  ScreenFit f;
  f.scale = std::max(1, std::min(window_width / picture_width, window_height / picture_height));
  f.width = picture_width * f.scale;
  f.height = picture_height * f.scale;
  f.x = std::max(0, (window_width - f.width) / 2);
  f.y = std::max(0, (window_height - f.height) / 2);
  return f;
}

}  // namespace symulacje
