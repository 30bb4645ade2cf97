// The surface's two stores kept in pieces (the text map in tiles, the
// pixels in strips) against the plain arrays they stand for, under random
// drawing that crosses the pieces' edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "core/framebuffer.hpp"
#include "core/pixel_strips.hpp"
#include "core/surface_text_map.hpp"

namespace symulacje {
namespace {

struct Rectangle {
  int x, y, width, height;
};

// The size is chosen first and the corner from what room is left, so the rectangle always lies
// inside. With a width of 21 and w = 12, x runs from 0 to 9.
Rectangle random_rectangle(std::mt19937& random, int width, int height, int largest) {
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int w = 1 + below(std::min(largest, width)), h = 1 + below(std::min(largest, height));
  return {below(width - w + 1), below(height - h + 1), w, h};
}

// Random operations go to the map and to a plain array with one number per pixel, and after each
// step the two must agree everywhere. At 21 by 13, the last tiles in both directions are only
// partly covered.
TEST(SurfaceTextMap, HoldsWhatAMapOfEveryPixelHolds) {
  // Neither side a whole number of tiles.
  constexpr int kW = 21, kH = 13;
  // A fixed seed gives the same sequence on every run, so the step named in a failure can be
  // reached again.
  std::mt19937 random(17);
  SurfaceTextMap map(kW, kH);
  std::vector<std::uint16_t> plain(kW * kH, SurfaceTextMap::kNone);
  // Returns a reference, so the same call both reads and changes the plain array.
  auto held = [&](int x, int y) -> std::uint16_t& { return plain[static_cast<std::size_t>(y * kW + x)]; };

  for (int step = 0; step < 3000; ++step) {
    const auto number = static_cast<std::uint16_t>(random() % 4);  // 0 is kNone: erasing
    switch (random() % 16) {
      case 0: {
        map.clear();
        std::fill(plain.begin(), plain.end(), SurfaceTextMap::kNone);
        break;
      }
      case 1: {
        // The new number is found at the index of the old one: 1 becomes 3, 2 becomes 1, 3 becomes
        // 2. Entry 0 stays 0, so empty pixels stay empty.
        const std::vector<std::uint16_t> numbers{0, 3, 1, 2};
        map.renumber(numbers);
        for (std::uint16_t& n : plain) n = numbers[n];
        break;
      }
      case 2: {
        const SurfaceTextMap copy = map;
        // The map is emptied before the copy is put back, so what it holds afterwards can only
        // have come from the copy.
        map = SurfaceTextMap(kW, kH);
        map = copy;
        break;
      }
      case 3:
      case 4:
      case 5:
      case 6: {
        // A third of them whole tiles, as a console cell's are.
        const Rectangle r = random() % 3 ? random_rectangle(random, kW, kH, 12)
                                         : Rectangle{8 * static_cast<int>(random() % 2), 0, 8, 8};
        // Pixels lost by each old number. The map may report a number in several parts, so the
        // parts are added up; pixels that held none must not be reported.
        std::map<std::uint16_t, int> taken, expected;
        map.exchange_block(r.x, r.y, r.width, r.height, number,
                           [&](std::uint16_t n, int pixels) { taken[n] += pixels; });
        for (int y = r.y; y < r.y + r.height; ++y)
          for (int x = r.x; x < r.x + r.width; ++x) {
            // The old number has to be counted before the next line overwrites it.
            if (held(x, y) != SurfaceTextMap::kNone) expected[held(x, y)] += 1;
            held(x, y) = number;
          }
        ASSERT_EQ(taken, expected) << "step " << step;
        break;
      }
      default: {
        const int x = static_cast<int>(random() % kW), y = static_cast<int>(random() % kH);
        const bool take = random() % 2;
        // Both calls return the number held before, so the comparison must come before the plain
        // array is updated. A take leaves the pixel empty, an exchange leaves the new number.
        ASSERT_EQ(take ? map.take(x, y) : map.exchange(x, y, number), held(x, y)) << "step " << step;
        held(x, y) = take ? SurfaceTextMap::kNone : number;
        break;
      }
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_EQ(map.at(x, y), held(x, y)) << x << "," << y << " at step " << step;
  }
}

TEST(PixelStrips, HoldWhatRowsOfPixelsHold) {
  constexpr int kW = PixelStrips::kWidth, kH = PixelStrips::kHeight;
  std::mt19937 random(5);
  PixelStrips strips;
  std::vector<std::uint8_t> rows(kW * kH, 0);
  auto pixel = [&](int x, int y) -> std::uint8_t& { return rows[static_cast<std::size_t>(y * kW + x)]; };
  // Compares both ways of reading, whole rows copied out and single pixels, so a fault in either
  // one shows.
  auto same = [&](const PixelStrips& s) {
    std::vector<std::uint8_t> out(rows.size());
    s.copy_rows(out.data());
    if (out != rows) return false;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (s.at(x, y) != pixel(x, y)) return false;
    return true;
  };

  for (int step = 0; step < 400; ++step) {
    const auto colour = static_cast<std::uint8_t>(random() % 16);
    // Mostly small rectangles, many of them across the edge of a strip.
    Rectangle r = random_rectangle(random, kW, kH, random() % 4 == 0 ? kW : 20);
    // Centres the rectangle on a multiple of 64, the edge of a strip. A width of 20 at 128 gives x
    // = 118, covering 118 to 137; at 0 the clamp moves x from -10 to 0.
    if (random() % 2) r.x = std::clamp(64 * static_cast<int>(random() % 10) - r.width / 2, 0, kW - r.width);
    switch (random() % 8) {
      case 0: {
        const std::uint8_t fill = random() % 2 ? 0 : colour;
        strips.fill(fill);
        std::fill(rows.begin(), rows.end(), fill);
        break;
      }
      case 1:
      case 2: {
        // The block is packed row by row with no gap, so its rows are r.width apart and not kW.
        std::vector<std::uint8_t> colours(static_cast<std::size_t>(r.width * r.height));
        for (std::uint8_t& c : colours) c = static_cast<std::uint8_t>(random() % 16);
        strips.copy_block(r.x, r.y, r.width, r.height, colours.data());
        for (int y = 0; y < r.height; ++y)
          for (int x = 0; x < r.width; ++x)
            pixel(r.x + x, r.y + y) = colours[static_cast<std::size_t>(y * r.width + x)];
        break;
      }
      case 3:
      case 4: {
        strips.fill_block(r.x, r.y, r.width, r.height, colour);
        for (int y = r.y; y < r.y + r.height; ++y)
          for (int x = r.x; x < r.x + r.width; ++x) pixel(x, y) = colour;
        break;
      }
      default: {
        strips.set(r.x, r.y, colour);
        pixel(r.x, r.y) = colour;
        break;
      }
    }
    // A full comparison visits 307200 pixels twice, so it is made only at every fortieth step; the
    // one after the loop covers the steps since the last.
    if (step % 40 == 0) {
      ASSERT_TRUE(same(strips)) << "step " << step;
    }
  }
  ASSERT_TRUE(same(strips));
  // A copy keeps its own pixels.
  const PixelStrips copy = strips;
  // The plain rows are left as they were, so the copy matches them only if this fill did not reach
  // it.
  strips.fill(0);
  EXPECT_TRUE(same(copy));
}

TEST(Framebuffer, RowsForTheDevicesFollowEveryChange) {
  Framebuffer fb;
  const std::uint8_t* rows = fb.data();
  EXPECT_EQ(rows[0], 0);
  // These two pixels lie on either side of the edge between the first two strips.
  fb.set(63, 0, 4);
  fb.set(64, 1, 5);
  // The rows are asked for again after drawing; the test does not rely on the earlier pointer
  // showing the changes.
  rows = fb.data();
  EXPECT_EQ(rows[63], 4);
  // Pixel (64, 1) is at 640 + 64 = 704 in the rows.
  EXPECT_EQ(rows[Framebuffer::kWidth + 64], 5);
  // Both corners are included, so this fills the whole bottom row up to the last byte, 307199.
  fb.fill_rect(0, 479, 639, 479, 9);
  EXPECT_EQ(fb.data()[Framebuffer::kWidth * 480 - 1], 9);
  const Framebuffer copy = fb;
  fb.clear();
  EXPECT_EQ(fb.data()[63], 0);
  EXPECT_EQ(copy.data()[63], 4);
}

}  // namespace
}  // namespace symulacje
