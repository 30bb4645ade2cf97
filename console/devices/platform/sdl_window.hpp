// One SDL2 window: it shows a picture of colour numbers in the 16 colours,
// scaled by whole numbers, and collects the keys typed into it. The window
// device's canvas and events (devices/sinks/window_canvas.hpp,
// devices/sources/window_events.hpp) both stand on it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>

#include "core/key.hpp"
#include "devices/device_error.hpp"
#include "devices/device_part.hpp"
#include "devices/settings.hpp"

namespace symulacje {

// No window can be shown: no X11 or Wayland display, or SDL failed.
class NoDisplay : public DeviceError {
 public:
  explicit NoDisplay(const std::string& text) : DeviceError(Kind::Unavailable, text) {}
};

// The display took the connection but did not answer in time: one this
// run cannot have, and does not try again.
class SilentDisplay : public NoDisplay {
 public:
  using NoDisplay::NoDisplay;
};

// The class of every window (WM_CLASS on X11, the app id on Wayland): the
// desktop entry's StartupWMClass.
inline constexpr const char* kWindowClass = "symulacje";

// Every call but the destructor throws DeviceError (Output) once the
// display has gone away.
class SdlWindow final : public DevicePart {
 public:
  static constexpr int kMinimumWidth = 640;
  static constexpr int kMinimumHeight = 480;

  // A picture, row by row; `area` is the part of it to show anew.
  struct Picture {
    const std::uint8_t* colours = nullptr;
    int width = 0;
    int height = 0;
  };
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };

  // Opens the window titled `title` on the display the settings name;
  // throws NoDisplay when there is no real display, SilentDisplay when the
  // display does not answer within 5 s of the first connection.
  SdlWindow(const std::string& title, const Surroundings& surroundings);
  ~SdlWindow() override { close(); }

  // Takes the window away for good; nothing more is shown or read.
  void close();
  bool closed() const { return window_ == nullptr; }

  // Shows `area` of the picture, which the window keeps showing (and
  // draws from again when the window is uncovered) until the next call. A
  // picture of another size is shown whole.
  void show(const Picture& picture, const Area& area);
  // How many times the window was drawn to since it opened, whole or in part.
  std::uint64_t repaints() const { return repaints_; }

  // Handles what happened to the window; keys typed go to `keys`, Ctrl-C
  // as its control code.
  void pump(std::deque<Key>& keys);
  // The same, after waiting up to `timeout_ms` (-1: no limit) for something.
  void wait(std::deque<Key>& keys, int timeout_ms);

  // Takes the window off the screen, and puts it back on top.
  void hide();
  void reveal();

  // Readable when something happens in the window, once pump has taken
  // what there was; -1 when unknown (wait then).
  int event_fd() const;

  // The user asked to close the window, or another program destroyed it.
  bool close_requested() const { return close_requested_; }

 private:
  void handle(const SDL_Event& event, std::deque<Key>& keys);
  // Draws `area` of the picture (in picture pixels) into the window, or,
  // with `whole`, the window anew, borders included.
  void paint(const Area& area, bool whole);
  void pump_discarding();
  // Ends the run when the display is gone; notes a window destroyed.
  void check();

  SDL_Window* window_ = nullptr;
  std::string display_name_;
  Picture picture_;    // what the window shows
  bool stale_ = true;  // the window needs drawing whole
  std::uint64_t repaints_ = 0;
  bool close_requested_ = false;
};

}  // namespace symulacje
