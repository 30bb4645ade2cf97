// The colour numbers of the 640x480 surface, kept in strips 64 pixels wide
// from top to bottom, so that each page of memory holds a square of 64x64
// pixels. The pages come unwritten from calloc and cost nothing until drawn
// on, and drawing brings in only the squares it touches: a line down the
// whole surface 8 pages, where rows kept one after another would bring in
// all 75.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace symulacje {

class PixelStrips {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  PixelStrips();
  PixelStrips(const PixelStrips& other);
  PixelStrips& operator=(const PixelStrips& other);

  std::uint8_t at(int x, int y) const { return strips_[index(x, y)]; }
  void set(int x, int y, std::uint8_t colour) { strips_[index(x, y)] = colour; }
  // A rectangle of `width` by `height` pixels from (x, y), all on the
  // surface: in one colour, or in the colours given row by row.
  void fill_block(int x, int y, int width, int height, std::uint8_t colour);
  void copy_block(int x, int y, int width, int height, const std::uint8_t* colours);
  // Every pixel in one colour; zero comes as fresh unwritten pages.
  void fill(std::uint8_t colour);
  // The whole surface row by row into `out` (kWidth * kHeight bytes).
  void copy_rows(std::uint8_t* out) const;

 private:
  static constexpr std::size_t kSide = 64;        // a strip's width, and the height of a page of it
  static constexpr std::size_t kStripRows = 512;  // rows below the surface's 480 round a strip to whole pages
  static constexpr std::size_t kStrips = kWidth / kSide;
  static constexpr std::size_t kBytes = kStrips * kStripRows * kSide;
  static constexpr std::size_t kPage = 4096;  // the usual page of memory
  static_assert(kWidth % kSide == 0 && kHeight <= kStripRows && kSide * kSide == kPage,
                "strips fill the surface, each a whole number of pages of 64x64 pixels");

  // Coordinates on the surface are never negative.
  static std::size_t index(int x, int y) {
    const auto ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y);
    return ux / kSide * (kStripRows * kSide) + uy * kSide + ux % kSide;
  }
  // Runs `run(offset, column, row, pixels)` for each row of the pieces of a
  // rectangle that lie in one strip each (column and row counted from the
  // rectangle's corner).
  template <class Run>
  static void each_piece(int x, int y, int width, int height, Run&& run) {
    constexpr int kInt = static_cast<int>(kSide);
    for (int left = x; left < x + width;) {
      const int right = std::min(x + width, (left / kInt + 1) * kInt);
      std::size_t at = index(left, y);
      for (int row = 0; row < height; ++row, at += kSide)
        run(at, left - x, row, static_cast<std::size_t>(right - left));
      left = right;
    }
  }
  // Zeros from calloc with room to start the strips on a page boundary, so
  // that each page holds one square.
  void allocate();

  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], Free> storage_;
  std::uint8_t* strips_ = nullptr;
};

}  // namespace symulacje
