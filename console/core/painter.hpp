// The drawing operations of the graphics surface and the state they share.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/framebuffer.hpp"
#include "core/text_screen.hpp"

namespace symulacje {

class Painter {
 public:
  explicit Painter(Framebuffer& fb) : fb_(fb) {}

  // The state a freshly opened surface has: black, colour 15, solid thin
  // lines, solid fill in 15.
  void reset();

  void set_colour(int colour) { colour_ = static_cast<std::uint8_t>(colour & 15); }
  std::uint8_t colour() const { return colour_; }
  // Solid lines only; a thickness of 3 draws thick lines, anything else thin.
  void set_line_style(int style, unsigned pattern, int thickness);
  // Pattern 0 fills with the background colour; every other pattern fills solid.
  void set_fill_style(int pattern, int colour);

  // Coordinates are 16-bit; everything outside the surface is clipped.
  void line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void bar(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
  void circle(std::int16_t x, std::int16_t y, std::int16_t radius);
  void put_pixel(std::int16_t x, std::int16_t y, int colour);
  // 8x8 font, top-left anchored, transparent background.
  void text(std::int16_t x, std::int16_t y, std::string_view text);

  // A text-screen cell drawn on the surface, 8 pixels wide and 16 high.
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;
  void text_cell(int column, int row, Cell cell);

 private:
  void thick_point(long x, long y, bool spread_vertically);

  Framebuffer& fb_;
  std::uint8_t colour_ = 15;
  int thickness_ = 1;
  std::uint8_t fill_colour_ = 15;
};

}  // namespace symulacje
