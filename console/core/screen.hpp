// The screen model of a run: the text screen, the graphics surface and
// whether it is open, and the log of what changed, which every device that
// shows the screen reads from its own mark. While the surface is open,
// console text shows on it too, each changed cell painted over the
// surface's pixels as the old screen's text did.
#pragma once

#include <string_view>

#include "core/change_log.hpp"
#include "core/framebuffer.hpp"
#include "core/painter.hpp"
#include "core/text_screen.hpp"

namespace symulacje {

class Screen {
 public:
  Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  const TextScreen& text() const { return text_; }
  // For operations on the text screen other than writing (a window, an
  // attribute, clearing); call text_changed() after one that changes cells.
  TextScreen& text() { return text_; }
  const Framebuffer& surface() const { return surface_; }
  bool surface_open() const { return surface_open_; }
  const ChangeLog& changes() const { return log_; }

  // Text through standard output, and direct console text.
  void write_standard(std::string_view cp852);
  void write_direct(std::string_view cp852);
  // Shows the cells the text screen changed otherwise on the open surface.
  void text_changed();

  // A freshly opened surface: black, the drawing state reset; text written
  // before it opened is not on it.
  void open_surface();
  // Back to the text screen as it stands.
  void close_surface();
  // The drawing operations, on the open surface (the caller checks).
  Painter& painter() { return painter_; }

 private:
  ChangeLog log_;
  TextScreen text_{&log_};
  Framebuffer surface_{&log_};
  Painter painter_{surface_};
  bool surface_open_ = false;
  // Where the console text painted on the surface stands in the log.
  ChangeLog::Mark painted_;
};

}  // namespace symulacje
