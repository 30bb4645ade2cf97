// The PNG module: libpng and zlib behind two plain functions.
#include "devices/modules/png_module.hpp"

#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// What one encoding went through: libpng's own messages stay here, never on
// standard error, and memory that could not be had is told apart from
// libpng's other failures.
struct Encoding {
  std::string* out = nullptr;
  bool out_of_memory = false;
  const char* error = nullptr;
};

Encoding& encoding_of(png_structp png) { return *static_cast<Encoding*>(png_get_error_ptr(png)); }

void append(png_structp png, png_bytep data, png_size_t size) {
  Encoding& encoding = encoding_of(png);
  try {
    encoding.out->append(reinterpret_cast<const char*>(data), size);
  } catch (const std::bad_alloc&) {
    // No exception may cross libpng: it is told, and jumps back to us.
    encoding.out_of_memory = true;
    png_error(png, "out of memory");
  }
}

void flush(png_structp) {}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  encoding_of(png).error = message;
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

png_voidp allocate(png_structp png, png_alloc_size_t size) {
  png_voidp p = std::malloc(size);
  if (p == nullptr) encoding_of(png).out_of_memory = true;
  return p;
}

void release(png_structp, png_voidp p) { std::free(p); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int symulacje_png_encode(const std::uint8_t* pixels, int width, int height,
                                                                const symulacje::Rgb* palette, int colours,
                                                                std::string* out) {
  out->clear();
  Encoding encoding;
  encoding.out = out;
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &encoding, &on_error, &on_warning, &encoding,
                                              &allocate, &release);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return kPngOutOfMemory;
  }
  // libpng reports its failures by jumping here; nothing with a destructor
  // is made between the jump's target and its sources.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (encoding.out_of_memory) return kPngOutOfMemory;
    *out = std::string("libpng: ") + (encoding.error != nullptr ? encoding.error : "failed");
    return kPngFailed;
  }
  png_set_write_fn(png, &encoding, &append, &flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color entries[256];
  for (int i = 0; i < colours && i < 256; ++i) entries[i] = {palette[i].r, palette[i].g, palette[i].b};
  png_set_PLTE(png, info, entries, colours);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::ptrdiff_t>(y) * width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return kPngWritten;
}

__attribute__((visibility("default"))) bool symulacje_png_deflate(const std::uint8_t* data, std::size_t size,
                                                                  std::string* out) {
  uLongf packed_size = compressBound(static_cast<uLong>(size));
  std::vector<Bytef> packed(packed_size);
  if (compress2(packed.data(), &packed_size, data, static_cast<uLong>(size), Z_BEST_SPEED) != Z_OK) return false;
  out->assign(reinterpret_cast<const char*>(packed.data()), packed_size);
  return true;
}
}
