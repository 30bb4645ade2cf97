/*
 * Takes the pending terminal signals and asks for a redraw; after a resize the terminal is
 * measured first, so the redraw meets the new size.
 */
#include "devices/sources/terminal_signals.hpp"

#include "devices/platform/terminal.hpp"
#include "devices/platform/terminal_session.hpp"

namespace symulacje {

void TerminalSignals::collect(InputEvents& events) {
  const tty_session::Signals signals = terminal_session::take_signals();
  if (signals.resized) terminal_.measure();
  if (signals.resized || signals.continued) events.redraw();
}

int TerminalSignals::descriptor() const { return terminal_session::signals_descriptor(); }

}  // namespace symulacje
