/*
 * Makes PNG bytes and deflated data in one of two ways, chosen when it is built. With
 * SYMULACJE_STORED_PNG defined, pictures go to stored_png and nothing is deflated. Otherwise
 * png_module() loads the module and the public functions call through its entry points, coming to
 * those same results when it could not be loaded.
 */
#include "devices/platform/png_encoder.hpp"

#include "devices/platform/stored_png.hpp"
#ifndef SYMULACJE_STORED_PNG
#include <new>

#include "core/palette.hpp"
#include "devices/device_error.hpp"
#include "devices/modules/png_module.hpp"
#include "devices/platform/module_loader.hpp"
#endif

namespace symulacje {

#ifdef SYMULACJE_STORED_PNG
const std::string& png_module_problem() {
  static const std::string none;
  return none;
}

std::string encode_png(const std::uint8_t* colours, int width, int height) {
  return stored_png(colours, width, height);
}

std::optional<std::string> deflate_fast(std::string_view) { return std::nullopt; }
#else
namespace {

struct PngModule {
  decltype(&symulacje_png_encode) encode = nullptr;
  decltype(&symulacje_png_deflate) deflate = nullptr;
  std::string problem;  // why it could not be loaded
};

const PngModule& png_module() {
  // The static keeps whatever the first call found, a failure too: a module that did not load is
  // not tried again in this process.
  static const PngModule module = [] {
    PngModule m;
    const ModuleHandle handle = open_module(SYMULACJE_PNG_MODULE_FILE);
    if (handle.handle == nullptr) {
      m.problem = "cannot load the PNG module: " + handle.error;
      return m;
    }
    m.encode = find_entry<decltype(m.encode)>(handle, "symulacje_png_encode");
    m.deflate = find_entry<decltype(m.deflate)>(handle, "symulacje_png_deflate");
    if (m.encode == nullptr || m.deflate == nullptr) {
      // Both or neither: a module with only one entry point counts as not loaded, so a caller need
      // test only the pointer it uses.
      m.encode = nullptr;
      m.deflate = nullptr;
      m.problem = "the PNG module " SYMULACJE_PNG_MODULE_FILE " lacks its entry points";
    }
    return m;
  }();
  return module;
}

}  // namespace

const std::string& png_module_problem() { return png_module().problem; }

std::string encode_png(const std::uint8_t* colours, int width, int height) {
  const PngModule& module = png_module();
  if (module.encode == nullptr) return stored_png(colours, width, height);
  std::string out;
  // `out` holds the picture when the module reports kPngWritten, and the error's text in the
  // default case.
  switch (module.encode(colours, width, height, kPalette.data(), static_cast<int>(kPalette.size()), &out)) {
    case kPngWritten: return out;
    case kPngOutOfMemory: throw std::bad_alloc();
    default: throw DeviceError(DeviceError::Kind::Snapshot, out);
  }
}

std::optional<std::string> deflate_fast(std::string_view bytes) {
  const PngModule& module = png_module();
  std::string out;
  // The pointer is tested first, so the call is made only with a module; when the call fails,
  // whatever is in `out` is dropped.
  if (module.deflate == nullptr ||
      !module.deflate(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &out))
    return std::nullopt;
  return out;
}
#endif

}  // namespace symulacje
