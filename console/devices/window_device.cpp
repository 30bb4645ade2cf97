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

// Beside a terminal run, the window takes the terminal's ways: no frame
// while typed keys wait, one every 16 ms during a long drawing and a key
// wait alike.
constexpr FramePace kChartPace{std::chrono::milliseconds(16), 0, FramePace::When::Never, FramePace::When::Paced};
// The whole run in a window: about 60 frames a second during a long
// drawing, but no more than an eighth of the time spent showing them, so
// the drawing keeps its speed on a slow display; at a key wait the cursor
// blinks on time.
constexpr FramePace kWindowPace{std::chrono::microseconds(16667), 8, FramePace::When::Always, FramePace::When::Always};

class ChartWindow final : public WindowParts {
 public:
  ChartWindow(const Screen& screen, const Settings& settings, const std::function<DisplayWatch*()>& watch)
      : window_(settings.program, settings.surroundings),
        events_(window_, watch),
        canvas_(screen, window_, watch, kChartPace) {}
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
  device->show_on(device->own<WindowCanvas>(screen, window, watch, kWindowPace));
  return device;
}

}  // namespace symulacje
