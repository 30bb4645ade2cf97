// The sixel module: libsixel behind one plain function.
#include "devices/modules/sixel_module.hpp"

#include <sixel.h>

#include <vector>

namespace {

// libsixel hands over its output in pieces; `out` is the pointer given to sixel_output_new, here
// the caller's string, so the pieces join up in order.
int append_to_string(char* data, int size, void* out) {
  static_cast<std::string*>(out)->append(data, static_cast<std::size_t>(size));
  return size;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool symulacje_sixel_encode(const std::uint8_t* pixels, int width,
                                                                              int height, const symulacje::Rgb* palette,
                                                                              int colours, std::string* out) {
  // The callback only appends, so bytes left from an earlier call would end up ahead of the image.
  out->clear();
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, &append_to_string, out, nullptr))) return false;
  if (SIXEL_FAILED(sixel_dither_new(&dither, colours, nullptr))) {
    // The output object exists by now and has to be released on this way out too.
    sixel_output_unref(output);
    return false;
  }
  std::vector<unsigned char> rgb;
  // Three bytes a colour, so colour n starts at byte 3n: colour 2 at byte 6.
  for (int i = 0; i < colours; ++i) rgb.insert(rgb.end(), {palette[i].r, palette[i].g, palette[i].b});
  sixel_dither_set_palette(dither, rgb.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_output_set_palette_type(output, SIXEL_PALETTETYPE_RGB);
  // libsixel takes the pixels as writable but only reads them.
  std::vector<unsigned char> copy(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height);
  const SIXELSTATUS status = sixel_encode(copy.data(), width, height, 8, dither, output);
  // `status` is already kept, so both objects are released whether or not encoding worked.
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  return !SIXEL_FAILED(status);
}
