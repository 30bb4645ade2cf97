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

// The scale is the 640x480 screen's for every picture, so that the text
// screen (640x400) and the graphics surface show at one size in one window.
// A window smaller than the screen still shows it at scale 1, from its
// top-left corner: cut at the far edges rather than shrunk.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr ScreenFit fit_picture(int window_width, int window_height, int picture_width, int picture_height) {
  ScreenFit f;
  f.scale = std::max(1, std::min(window_width / kScreenWidth, window_height / kScreenHeight));
  f.width = picture_width * f.scale;
  f.height = picture_height * f.scale;
  f.x = std::max(0, (window_width - f.width) / 2);
  f.y = std::max(0, (window_height - f.height) / 2);
  return f;
}

}  // namespace symulacje
