// Builds without SDL2 have no windows.
#include "graphics_window.hpp"

namespace symulacje {

std::unique_ptr<GraphicsWindow> open_graphics_window(const std::string&) { return nullptr; }

}  // namespace symulacje
