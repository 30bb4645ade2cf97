#include "devices/terminal/sixel_picture.hpp"

#include "core/palette.hpp"
#include "devices/module_loader.hpp"
#include "devices/terminal/sixel_module.hpp"

namespace symulacje {
namespace {

// The module's entry point, loaded on first need; nullptr when this build
// has no libsixel or the module cannot be loaded.
decltype(&symulacje_sixel_encode) sixel_encoder() {
#ifdef SYMULACJE_HAVE_SIXEL
  static const auto encode = [] {
    return find_entry<decltype(&symulacje_sixel_encode)>(open_module(SYMULACJE_SIXEL_MODULE_FILE),
                                                         "symulacje_sixel_encode");
  }();
  return encode;
#else
  return nullptr;
#endif
}

}  // namespace

bool sixel_available() { return sixel_encoder() != nullptr; }

std::string encode_sixel(const ColourGrid& grid) {
  const auto encode = sixel_encoder();
  std::string out;
  if (encode == nullptr ||
      !encode(grid.colours.data(), grid.width, grid.height, kPalette.data(), static_cast<int>(kPalette.size()), &out))
    return {};
  return out;
}

}  // namespace symulacje
