#include "devices/terminal_device.hpp"

#include <unistd.h>

#include "devices/platform/terminal.hpp"
#include "devices/sinks/chart_window.hpp"
#include "devices/sinks/terminal/colours.hpp"
#include "devices/sinks/terminal/terminal_charset.hpp"
#include "devices/sinks/terminal_pictures.hpp"
#include "devices/sinks/terminal_text.hpp"
#include "devices/sources/terminal_keys.hpp"
#include "devices/sources/terminal_signals.hpp"

namespace symulacje {

std::unique_ptr<Device> make_terminal_device(const Settings& settings, const Screen& screen) {
  auto device = std::make_unique<Device>();
  const TerminalCharset charset = TerminalCharset::from_locale();
  auto& terminal = device->own<Terminal>(STDIN_FILENO, STDOUT_FILENO);
  // Typed while the screen could not be seen: not taken blind into an answer.
  auto& keys = device->own<TerminalKeys>(terminal, charset.typed_bytes(), [&terminal] { return terminal.too_small(); });
  auto& window = device->own<ChartWindow>(screen, settings, keys);
  const ColourMode mode =
      colour_mode_for(value_or_null(settings.surroundings.colorterm), value_or_null(settings.surroundings.term));
  auto& text = device->own<TerminalText>(screen, terminal, mode, charset, settings.keep_final_screen);
  auto& pictures = device->own<TerminalPictures>(screen, settings, terminal, keys, text, window);
  device->listen(keys);
  // After the keys: a Ctrl-Z among them returns only once the run goes on.
  device->listen(device->own<TerminalSignals>(terminal));
  device->listen(window);
  // The window first: whether it shows the surface decides whether the
  // terminal does.
  device->show_on(window);
  device->show_on(pictures);
  device->show_on(text);
  return device;
}

}  // namespace symulacje
