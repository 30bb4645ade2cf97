// One SDL2 window showing a picture of colour numbers in the 16 colours,
// scaled by whole numbers, and collecting the keys typed into it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "devices/device_error.hpp"
#include "devices/window/window_keys.hpp"

namespace symulacje {

// No window can be shown: no X11 or Wayland display, or SDL failed.
class NoDisplay : public DeviceError {
 public:
  explicit NoDisplay(const std::string& text) : DeviceError(Kind::Unavailable, text) {}
};

// Every call but the destructor throws DeviceError (Output) once the
// display has gone away.
class SdlCanvas {
 public:
  static constexpr int kMinimumWidth = 640;
  static constexpr int kMinimumHeight = 480;

  // Opens the window; throws NoDisplay when there is no real display.
  explicit SdlCanvas(const std::string& title);
  ~SdlCanvas();
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // Shows a picture of colour numbers (0..15), row by row. Only what
  // differs from the picture shown last is drawn and handed to the display;
  // the same picture again costs a comparison.
  void show(const std::uint8_t* colours, int width, int height);
  // How many times the window was drawn to since it opened, whole or in part.
  std::uint64_t repaints() const { return repaints_; }

  // Handles what happened to the window; keys typed go to `keys`.
  void pump(std::deque<WindowKey>& keys);
  // The same, after waiting up to `timeout_ms` for something to happen.
  void wait(std::deque<WindowKey>& keys, int timeout_ms);

  // Takes the window off the screen, and puts it back on top.
  void hide();
  void reveal();

  // Readable when something happens in the window, once pump has taken
  // what there was; -1 when unknown (wait then).
  int event_fd() const;

  // The user asked to close the window, or another program destroyed it.
  bool close_requested() const { return close_requested_; }

 private:
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };
  void handle(const SDL_Event& event, std::deque<WindowKey>& keys);
  // Draws `area` of the shown picture (in picture pixels) into the window,
  // or, with `whole`, the window anew, borders included.
  void paint(const Area& area, bool whole);
  void pump_discarding();
  // Ends the run when the display is gone; notes a window destroyed.
  void check();

  SDL_Window* window_ = nullptr;
  std::string display_name_;
  std::vector<std::uint8_t> shown_;  // the picture in the window
  int shown_width_ = 0, shown_height_ = 0;
  bool stale_ = true;  // the window needs drawing whole
  std::uint64_t repaints_ = 0;
  bool close_requested_ = false;
};

}  // namespace symulacje
