// The settings of a run as plain data: read from the environment by the
// runtime, handed to the devices it makes. Devices read nothing of the
// environment themselves; what the libraries under them read (SDL's own
// variables, the C library's locale) stays theirs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace symulacje {

// Browser: the page, the one device of a WebAssembly build for the browser.
enum class DeviceKind { Headless, Terminal, Window, Browser };
// How the terminal device shows the graphics surface when no window can.
enum class PictureKind { Sixel, Kitty, Blocks };

// What the environment says of the terminal and the displays around the
// run; each unset when its variable is.
struct Surroundings {
  std::optional<std::string> term;             // TERM
  std::optional<std::string> colorterm;        // COLORTERM
  std::optional<std::string> kitty_window_id;  // KITTY_WINDOW_ID
  std::optional<std::string> tmux;             // TMUX
  std::optional<std::string> display;          // DISPLAY
  std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY
  std::optional<std::string> video_driver;     // SDL_VIDEODRIVER
};

struct Settings {
  DeviceKind device = DeviceKind::Headless;
  std::optional<std::string> snapshots;
  std::optional<std::uint32_t> clock;
  // Forced picture kind; unset, the terminal device asks the terminal.
  std::optional<PictureKind> pictures;
  // Whether a terminal run leaves a copy of its last screen on the
  // terminal's normal screen (the menu's programs leave none).
  bool keep_final_screen = true;
  // The program's own name, as windows are titled.
  std::string program = "symulacje";
  Surroundings surroundings;
};

// The value, or null when unset, for interfaces that take C strings.
inline const char* value_or_null(const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; }
// Whether a variable is set to something.
inline bool set(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace symulacje
