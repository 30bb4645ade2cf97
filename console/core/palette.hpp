// The standard 16-colour palette shared by text attributes and the graphics surface.
#pragma once

#include <array>
#include <cstdint>

namespace symulacje {

struct Rgb {
  std::uint8_t r, g, b;
};

// clang-format off
constexpr std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},     {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};
// clang-format on

}  // namespace symulacje
