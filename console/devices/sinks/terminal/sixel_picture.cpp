#include "devices/sinks/terminal/sixel_picture.hpp"

#include <string>

#include "core/palette.hpp"
#include "devices/modules/sixel_module.hpp"
#include "devices/platform/module_loader.hpp"

namespace symulacje {
namespace {

struct SixelModule {
  decltype(&symulacje_sixel_encode) encode = nullptr;
  std::string problem;  // why it could not be loaded
};

// The module's entry point, loaded on first need; none when this build has
// no libsixel or the module cannot be loaded.
const SixelModule& sixel_module() {
  static const SixelModule module = [] {
    SixelModule m;
#ifdef SYMULACJE_HAVE_SIXEL
    const ModuleHandle handle = open_module(SYMULACJE_SIXEL_MODULE_FILE);
    if (handle.handle == nullptr) {
      m.problem = "cannot load the sixel module: " + handle.error;
      return m;
    }
    m.encode = find_entry<decltype(&symulacje_sixel_encode)>(handle, "symulacje_sixel_encode");
    if (m.encode == nullptr) m.problem = "the sixel module " SYMULACJE_SIXEL_MODULE_FILE " lacks its entry point";
#endif
    return m;
  }();
  return module;
}

decltype(&symulacje_sixel_encode) sixel_encoder() { return sixel_module().encode; }

}  // namespace

bool sixel_available() { return sixel_encoder() != nullptr; }

const std::string& sixel_module_problem() { return sixel_module().problem; }

std::string encode_sixel(const ColourGrid& grid) {
  const auto encode = sixel_encoder();
  std::string out;
  if (encode == nullptr ||
      !encode(grid.colours.data(), grid.width, grid.height, kPalette.data(), static_cast<int>(kPalette.size()), &out))
    return {};
  return out;
}

}  // namespace symulacje
