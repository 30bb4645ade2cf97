#include "devices/terminal/sixel_picture.hpp"

#ifdef SYMULACJE_HAVE_SIXEL
#include <sixel.h>

#include <array>
#endif

#include "core/palette.hpp"

namespace symulacje {

#ifdef SYMULACJE_HAVE_SIXEL

namespace {

int append_to_string(char* data, int size, void* out) {
  static_cast<std::string*>(out)->append(data, static_cast<std::size_t>(size));
  return size;
}

}  // namespace

bool sixel_available() { return true; }

std::string encode_sixel(const ColourGrid& grid) {
  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, &append_to_string, &out, nullptr))) return {};
  if (SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(kPalette.size()), nullptr))) {
    sixel_output_unref(output);
    return {};
  }
  std::array<unsigned char, 3 * kPalette.size()> palette{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    palette[3 * i] = kPalette[i].r;
    palette[3 * i + 1] = kPalette[i].g;
    palette[3 * i + 2] = kPalette[i].b;
  }
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_output_set_palette_type(output, SIXEL_PALETTETYPE_RGB);
  // libsixel takes the pixels as writable but only reads them.
  std::vector<unsigned char> pixels(grid.colours.begin(), grid.colours.end());
  const SIXELSTATUS status = sixel_encode(pixels.data(), grid.width, grid.height, 8, dither, output);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  if (SIXEL_FAILED(status)) return {};
  return out;
}

#else

bool sixel_available() { return false; }
std::string encode_sixel(const ColourGrid&) { return {}; }

#endif

}  // namespace symulacje
