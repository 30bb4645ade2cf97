#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>

#include "devices/display_watch.hpp"
#include "devices/picture/live_screen.hpp"
#include "devices/window/sdl_canvas.hpp"
#include "devices/window/terminal_keyboard.hpp"
#include "devices/window/window_module.hpp"

namespace symulacje {
namespace {

using Clock = LiveScreen::Clock;
using std::chrono::milliseconds;

// During a long drawing: about 60 frames a second, but no more than an
// eighth of the time spent showing them, so the drawing keeps its speed on
// a slow display.
constexpr auto kFrameInterval = std::chrono::microseconds(16667);
constexpr int kShowingShare = 8;

class WindowDevice final : public Device {
 public:
  // The terminal is taken raw only once the window is there: a display
  // that does not answer meanwhile leaves it as it was, Ctrl-C and all.
  WindowDevice() : canvas_(std::make_unique<SdlCanvas>(program_invocation_short_name)), live_(Clock::now()) {
    take_terminal();
  }

  void present(const Display& display) override {
    remember(display);
    take_keys();
    draw(Clock::now());
  }

  std::optional<Key> read_key() override {
    for (;;) {
      if (!canvas_) return std::nullopt;
      take_keys();
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return key;
      }
      const auto now = Clock::now();
      draw(now);
      const int timeout =
          static_cast<int>(std::chrono::duration_cast<milliseconds>(next_animation(now) - now).count()) + 1;
      wait(timeout);
    }
  }

  bool key_ready() override {
    take_keys();
    return !keys_.empty();
  }

  void idle(const Display& display) override {
    const auto now = Clock::now();
    if (now < next_frame_) return;
    remember(display);
    take_keys();
    draw(now);
    const auto done = Clock::now();
    next_frame_ = done + std::max<Clock::duration>(kFrameInterval, (done - now) * (kShowingShare - 1));
  }

  void shutdown(const Display&) override {
    // The window goes first, with the terminal still watched: a display that
    // does not answer cannot keep Ctrl-C from ending the run.
    {
      const DisplayWatch::Inside inside(watch_.get());
      canvas_.reset();
    }
    give_terminal_back();
  }

  void hand_over() override {
    give_terminal_back();
    if (canvas_) canvas_->hide();
  }

  void take_back() override {
    if (canvas_) canvas_->reveal();
    take_terminal();
    live_.forget();
  }

 private:
  void remember(const Display& display) {
    text_ = &display.text;
    graphics_ = &display.graphics;
    graphics_mode_ = display.graphics_mode;
  }

  void take_terminal() {
    if (!::isatty(STDIN_FILENO)) return;
    terminal_.emplace(STDIN_FILENO);
    watch_ = std::make_unique<DisplayWatch>(STDIN_FILENO);
  }

  void give_terminal_back() {
    watch_.reset();
    terminal_.reset();
  }

  // The user asked for the end: the window closed, or Ctrl-C.
  [[noreturn]] void interrupted() {
    if (watch_) watch_->ending();
    throw Interrupted{};
  }

  // Keys from the window and the terminal, in the order taken; a close or
  // Ctrl-C is an interrupt.
  void take_keys() {
    if (!canvas_) return;
    {
      const DisplayWatch::Inside inside(watch_.get());
      canvas_->pump(window_keys_);
    }
    if (canvas_->close_requested()) interrupted();
    if (terminal_) terminal_->read_available(window_keys_, watch_ ? watch_->take_typed() : std::string());
    while (!window_keys_.empty()) {
      const WindowKey key = window_keys_.front();
      window_keys_.pop_front();
      if (key.interrupt) interrupted();
      keys_.push_back(key.key);
    }
  }

  // Sleeps until the window or the terminal has something, or `timeout_ms`.
  void wait(int timeout_ms) {
    const int window_fd = canvas_->event_fd();
    const int terminal_fd = terminal_ ? terminal_->fd() : -1;
    if (window_fd >= 0) {
      // Whatever Xlib read meanwhile (while drawing) is taken first: the
      // descriptor shows only what is still unread.
      {
        const DisplayWatch::Inside inside(watch_.get());
        canvas_->pump(window_keys_);
      }
      if (!window_keys_.empty() || canvas_->close_requested()) return;
      pollfd fds[2] = {{window_fd, POLLIN, 0}, {terminal_fd, POLLIN, 0}};
      ::poll(fds, 2, timeout_ms);
      return;
    }
    // No descriptor to wait on: SDL's own wait, looking at the terminal now and then.
    constexpr int kTerminalLookMs = 10;
    const DisplayWatch::Inside inside(watch_.get());
    canvas_->wait(window_keys_, terminal_fd >= 0 ? std::min(timeout_ms, kTerminalLookMs) : timeout_ms);
  }

  Clock::time_point next_animation(Clock::time_point now) const {
    if (text_ == nullptr) return now + milliseconds(1000);
    return live_.next_change(Display{*text_, *graphics_, graphics_mode_}, now);
  }

  void draw(Clock::time_point now) {
    if (text_ == nullptr || !canvas_) return;
    const auto picture = live_.frame(Display{*text_, *graphics_, graphics_mode_}, now);
    if (!picture) return;
    const DisplayWatch::Inside inside(watch_.get());
    canvas_->show(picture->colours, picture->width, picture->height);
  }

  std::unique_ptr<SdlCanvas> canvas_;  // closed at shutdown
  std::optional<TerminalKeyboard> terminal_;
  std::unique_ptr<DisplayWatch> watch_;  // while terminal_ is there
  LiveScreen live_;
  Clock::time_point next_frame_{};
  std::deque<WindowKey> window_keys_;
  std::deque<Key> keys_;
  // The screen model of the last present; the runtime keeps it for the whole run.
  const TextScreen* text_ = nullptr;
  const Framebuffer* graphics_ = nullptr;
  bool graphics_mode_ = false;
};

}  // namespace

std::unique_ptr<Device> make_sdl_window_device(const Settings&) { return std::make_unique<WindowDevice>(); }

}  // namespace symulacje
