// The settings of a run as plain data: read from the environment by the
// runtime, handed to the devices it makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace symulacje {

// Browser: the page, the one device of a WebAssembly build for the browser.
enum class DeviceKind { Headless, Terminal, Window, Browser };
// How the terminal device shows the graphics surface when no window can.
enum class PictureKind { Sixel, Kitty, Blocks };

struct Settings {
  DeviceKind device = DeviceKind::Headless;
  std::optional<std::string> snapshots;
  std::optional<std::uint32_t> clock;
  // Forced picture kind; unset, the terminal device asks the terminal.
  std::optional<PictureKind> pictures;
};

}  // namespace symulacje
