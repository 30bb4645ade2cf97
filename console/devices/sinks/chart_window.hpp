// The graphics surface of a terminal run in a window of its own, while the
// surface is open and a display is there: the window module's canvas
// (devices/sinks/window_canvas.hpp) and its keys (devices/sources/
// window_events.hpp), which count as typed into the terminal. Without a
// window the terminal shows the surface as a picture instead.
#pragma once

#include <memory>

#include "core/screen.hpp"
#include "devices/input_source.hpp"
#include "devices/screen_sink.hpp"
#include "devices/settings.hpp"
#include "devices/window_device.hpp"

namespace symulacje {

class TerminalKeys;

class ChartWindow final : public InputSource, public ScreenSink {
 public:
  // `keys` watches the terminal while a call on the display does not come back.
  ChartWindow(const Screen& screen, const Settings& settings, TerminalKeys& keys);
  ~ChartWindow() override;

  // Whether the window shows the surface now.
  bool showing() const { return window_ != nullptr; }

  void show(const Moment& moment) override;
  void redraw() override;
  // Shown again after take_back, in a window anew.
  void hand_over() override {
    close();
    surface_was_open_ = false;
  }
  void shutdown() override { close(); }

  void collect(InputEvents& events) override;
  int descriptor() const override;
  bool waits_itself() const override;
  void wait(int timeout_ms) override;

 private:
  void open();
  void close();
  DisplayWatch* watch() const;

  const Screen& screen_;
  const Settings& settings_;
  TerminalKeys& keys_;
  bool display_named_;
  bool surface_was_open_ = false;
  bool refusal_noted_ = false;
  std::unique_ptr<WindowParts> window_;
};

}  // namespace symulacje
