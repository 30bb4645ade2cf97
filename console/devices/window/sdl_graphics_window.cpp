// The graphics surface in a window of its own, beside a terminal run.
#include <deque>
#include <memory>

#include "devices/graphics_window.hpp"
#include "devices/window/sdl_canvas.hpp"
#include "devices/window/window_module.hpp"

namespace symulacje {
namespace {

class SdlGraphicsWindow final : public GraphicsWindow {
 public:
  explicit SdlGraphicsWindow(const std::string& title) : canvas_(title) {}

  void show(const Framebuffer& fb) override {
    canvas_.pump(keys_);
    canvas_.show(fb.data(), Framebuffer::kWidth, Framebuffer::kHeight);
  }

  // Ctrl-C comes as the byte 3 a raw terminal gives for it, so the terminal
  // device ends the run the same way for both.
  std::optional<Key> poll_key() override {
    canvas_.pump(keys_);
    if (keys_.empty()) return std::nullopt;
    const WindowKey key = keys_.front();
    keys_.pop_front();
    return key.key;
  }

  int event_fd() const override { return canvas_.event_fd(); }

  bool closed() const override {
    // A close may be the only thing that happened since the last key poll.
    canvas_.pump(keys_);
    return canvas_.close_requested();
  }

 private:
  // Looking for a close handles the window's events, keys included.
  mutable SdlCanvas canvas_;
  mutable std::deque<WindowKey> keys_;
};

}  // namespace

std::unique_ptr<GraphicsWindow> open_sdl_graphics_window(const std::string& title) {
  return std::make_unique<SdlGraphicsWindow>(title);
}

}  // namespace symulacje
