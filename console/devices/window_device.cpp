// The window module's devices: an SDL window's events and canvas, with the
// keys of the terminal a window run was started from.
#include "devices/window_device.hpp"

#include <unistd.h>

#include "devices/modules/window_module.hpp"
#include "devices/platform/sdl_window.hpp"
#include "devices/sinks/terminal/terminal_charset.hpp"
#include "devices/sinks/window_canvas.hpp"
#include "devices/sources/terminal_keys.hpp"
#include "devices/sources/window_events.hpp"

namespace symulacje {
namespace {

// Beside a terminal run, the window takes the terminal's pace: a frame
// every 16 ms during a long drawing and during a key wait, none while typed
// keys wait.
constexpr WindowCanvas::Pacing kChartPacing{std::chrono::milliseconds(16), 0, true, true};

class ChartWindow final : public WindowParts {
 public:
  ChartWindow(const Screen& screen, const Settings& settings, const std::function<DisplayWatch*()>& watch)
      : window_(settings.program, settings.surroundings),
        events_(window_, watch),
        canvas_(screen, window_, watch, kChartPacing) {}
  InputSource& events() override { return events_; }
  ScreenSink& canvas() override { return canvas_; }

 private:
  SdlWindow window_;
  WindowEvents events_;
  WindowCanvas canvas_;
};

}  // namespace

std::unique_ptr<WindowParts> open_sdl_chart_window(const Screen& screen, const Settings& settings,
                                                   const std::function<DisplayWatch*()>& watch) {
  return std::make_unique<ChartWindow>(screen, settings, watch);
}

std::unique_ptr<Device> make_sdl_window_device(const Settings& settings, const Screen& screen) {
  auto device = std::make_unique<Device>();
  // The window first: a display that does not answer meanwhile leaves the
  // terminal as it was, Ctrl-C and all.
  auto& window = device->own<SdlWindow>(settings.program, settings.surroundings);
  auto& terminal = device->own<TerminalKeys>(STDIN_FILENO, TerminalCharset::from_locale().typed_bytes());
  const auto watch = [&terminal] { return terminal.watch_display(); };
  device->listen(device->own<WindowEvents>(window, watch));
  device->listen(terminal);
  device->show_on(device->own<WindowCanvas>(screen, window, watch, WindowCanvas::Pacing{}));
  return device;
}

}  // namespace symulacje
