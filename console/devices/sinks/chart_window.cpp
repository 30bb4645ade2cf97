#include "devices/sinks/chart_window.hpp"

#include <string>

#include "devices/sources/terminal_keys.hpp"

namespace symulacje {

ChartWindow::ChartWindow(const Screen& screen, const Settings& settings, TerminalKeys& keys)
    : screen_(screen),
      settings_(settings),
      keys_(keys),
      display_named_(set(settings.surroundings.display) || set(settings.surroundings.wayland_display)) {}

ChartWindow::~ChartWindow() { close(); }

DisplayWatch* ChartWindow::watch() const { return keys_.watch_display(); }

void ChartWindow::open() {
  if (!display_named_) return;
  // From here on a display that stops answering could hold the run.
  const DisplayWatch::Inside inside(watch());
  NoChartWindow refused;
  window_ = open_chart_window(
      screen_, settings_, [this] { return watch(); }, refused);
  if (window_) return;
  // A display that is only missing goes unsaid: the terminal shows the
  // chart as it would without one.
  if ((refused.module_missing || refused.display_silent) && !refusal_noted_) {
    notice(refused.why + "; the graphics were shown in the terminal");
    refusal_noted_ = true;
  }
  // Another wait of seconds for it would hold every later chart up.
  if (refused.display_silent) display_named_ = false;
}

void ChartWindow::close() {
  if (!window_) return;
  const DisplayWatch::Inside inside(watch());
  window_.reset();
}

void ChartWindow::show(const Moment& moment) {
  const bool open_now = screen_.surface_open();
  if (open_now && !surface_was_open_ && !window_) open();
  if (!open_now && window_) close();
  surface_was_open_ = open_now;
  if (window_) window_->canvas().show(moment);
}

void ChartWindow::redraw() {
  if (window_) window_->canvas().redraw();
}

void ChartWindow::collect(InputEvents& events) {
  if (window_) window_->events().collect(events);
}

int ChartWindow::descriptor() const { return window_ ? window_->events().descriptor() : -1; }

bool ChartWindow::waits_itself() const { return window_ && window_->events().waits_itself(); }

void ChartWindow::wait(int timeout_ms) {
  if (window_) window_->events().wait(timeout_ms);
}

}  // namespace symulacje
