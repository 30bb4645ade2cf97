// The environment settings every program reads at start.
#pragma once

#include <cstdint>
#include <optional>
#include <cstdlib>
#include <string>

namespace symulacje {

enum class DeviceKind { Headless, Terminal, Window };
// How the terminal device shows the graphics surface when no window can.
enum class PictureKind { Sixel, Kitty, Blocks };

struct Settings {
  DeviceKind device = DeviceKind::Headless;
  std::optional<std::string> snapshots;
  std::optional<std::uint32_t> clock;
  // Forced picture kind; unset, the terminal device asks the terminal.
  std::optional<PictureKind> pictures;
};

// Lookup of one environment variable; nullptr when it is not set.
using Environment = const char* (*)(const char* name);
inline const char* process_environment(const char* name) { return std::getenv(name); }

struct SettingsError {
  std::string message;
};

// Reads the settings; `interactive` says whether standard input and output
// are both terminals, which makes the terminal the default device.
std::optional<Settings> read_settings(Environment env, bool interactive, SettingsError& error);

}  // namespace symulacje
