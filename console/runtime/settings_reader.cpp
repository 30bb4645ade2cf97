/*
 * Turns environment variables into one Settings value, looking each up through the function the
 * caller passes in, so any lookup with that signature can stand in for the process environment.
 * The terminal and display variables are recorded as found, without checks. The SYMULACJE_
 * variables are then checked in turn, and the first bad one throws, so a caller gets either
 * complete settings or a single error.
 */
#include "runtime/settings_reader.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace symulacje {

Settings read_settings(Environment env, bool interactive) {
  Settings settings;
  // Copies the text, so the settings do not depend on the environment's storage later; unset gives
  // nullopt, while set but empty gives an empty string.
  const auto variable = [env](const char* name) -> std::optional<std::string> {
    const char* v = env(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
  Surroundings& s = settings.surroundings;
  s.term = variable("TERM");
  s.colorterm = variable("COLORTERM");
  s.kitty_window_id = variable("KITTY_WINDOW_ID");
  s.tmux = variable("TMUX");
  s.display = variable("DISPLAY");
  s.wayland_display = variable("WAYLAND_DISPLAY");
  s.video_driver = variable("SDL_VIDEODRIVER");
  // A dumb terminal (an editor's shell, a log) cannot move the cursor or
  // show colours: it gets the plain transcript, as a pipe does.
  const char* term = env("TERM");
  // An unset TERM does not count as dumb, so an interactive run without it still gets the
  // terminal.
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  settings.device = interactive && !dumb ? DeviceKind::Terminal : DeviceKind::Headless;
  // An explicit choice replaces the default worked out above, even when the run is not interactive
  // or TERM is dumb.
  if (const char* device = env("SYMULACJE_DEVICE")) {
    const std::string_view value = device;
    if (value == "headless") {
      settings.device = DeviceKind::Headless;
    } else if (value == "terminal") {
      settings.device = DeviceKind::Terminal;
    } else if (value == "window") {
      settings.device = DeviceKind::Window;
    } else {
      throw SettingsError("SYMULACJE_DEVICE must be headless, terminal or window, not '" + std::string(value) + "'");
    }
  }
  if (const char* directory = env("SYMULACJE_SNAPSHOTS")) {
    if (*directory == '\0') {
      throw SettingsError("SYMULACJE_SNAPSHOTS must name a directory");
    }
    settings.snapshots = directory;
  }
  if (const char* clock = env("SYMULACJE_CLOCK")) {
    const std::string_view value = clock;
    std::uint64_t seconds = 0;
    // Without this an empty value would skip the loop and pass as 0.
    bool valid = !value.empty();
    for (char c : value) {
      if (c < '0' || c > '9') {
        valid = false;
        break;
      }
      // Leading zeros are no part of the size; past 2^32 - 1 it is too big.
      seconds = seconds * 10 + static_cast<unsigned>(c - '0');
      // Checked after every digit, so seconds is at most 4294967295 before the next multiplication
      // and cannot overflow 64 bits however long the text is. For 4294967296, the last step gives
      // 429496729 * 10 + 6, one too many, and is refused.
      if (seconds > 0xFFFFFFFFull) {
        valid = false;
        break;
      }
    }
    if (!valid) {
      throw SettingsError("SYMULACJE_CLOCK must be whole seconds from 0 to 4294967295, not '" + std::string(value) +
                          "'");
    }
    settings.clock = static_cast<std::uint32_t>(seconds);
  }
  if (const char* pictures = env("SYMULACJE_PICTURES")) {
    const std::string_view value = pictures;
    if (value == "sixel") {
      settings.pictures = PictureKind::Sixel;
    } else if (value == "kitty") {
      settings.pictures = PictureKind::Kitty;
    } else if (value == "blocks") {
      settings.pictures = PictureKind::Blocks;
    } else {
      throw SettingsError("SYMULACJE_PICTURES must be sixel, kitty or blocks, not '" + std::string(value) + "'");
    }
  }
  // When unset, keep_final_screen stays as Settings initialises it.
  if (const char* final_screen = env("SYMULACJE_FINAL_SCREEN")) {
    const std::string_view value = final_screen;
    if (value == "keep") {
      settings.keep_final_screen = true;
    } else if (value == "none") {
      settings.keep_final_screen = false;
    } else {
      throw SettingsError("SYMULACJE_FINAL_SCREEN must be keep or none, not '" + std::string(value) + "'");
    }
  }
  return settings;
}

}  // namespace symulacje
