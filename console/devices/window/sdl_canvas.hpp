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

class SdlCanvas {
 public:
  static constexpr int kMinimumWidth = 640;
  static constexpr int kMinimumHeight = 480;

  // Opens the window; throws NoDisplay when there is no real display.
  explicit SdlCanvas(const std::string& title);
  ~SdlCanvas();
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // Shows a picture of colour numbers (0..15), row by row.
  void show(const std::uint8_t* colours, int width, int height);

  // Handles what happened to the window; keys typed go to `keys`.
  void pump(std::deque<WindowKey>& keys);
  // The same, after waiting up to `timeout_ms` for something to happen.
  void wait(std::deque<WindowKey>& keys, int timeout_ms);

  // Takes the window off the screen, and puts it back on top.
  void hide();
  void reveal();

  // The user asked to close the window.
  bool close_requested() const { return close_requested_; }

 private:
  void handle(const SDL_Event& event, std::deque<WindowKey>& keys);
  void redraw();
  void pump_discarding();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  bool close_requested_ = false;
};

}  // namespace symulacje
