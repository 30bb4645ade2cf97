// A window that shows the graphics surface beside a terminal run, when a
// display is there. Built only with SDL2; otherwise none can be opened.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/framebuffer.hpp"
#include "core/key.hpp"

namespace symulacje {

class GraphicsWindow {
 public:
  virtual ~GraphicsWindow() = default;
  // Shows the surface now.
  virtual void show(const Framebuffer& fb) = 0;
  // A key typed into the window, without waiting.
  virtual std::optional<Key> poll_key() = 0;
  // The user closed the window (or another program destroyed it).
  virtual bool closed() const = 0;
  // Readable when something happens in the window, so that a key wait can
  // sleep until then; -1 when there is none, and the window is looked at
  // now and then instead.
  virtual int event_fd() const { return -1; }
};

// nullptr when this build has no window support or no display can be opened.
std::unique_ptr<GraphicsWindow> open_graphics_window(const std::string& title);

}  // namespace symulacje
