#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>

#include "devices/window/sdl_canvas.hpp"
#include "devices/window/terminal_keyboard.hpp"
#include "devices/window/text_picture.hpp"
#include "devices/window/window_module.hpp"

namespace symulacje {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Blinking characters show and hide every half second; the cursor blinks
// twice as fast.
constexpr milliseconds kBlinkPhase{500};
constexpr milliseconds kCursorPhase{250};
// During a long drawing: about 60 frames a second, but no more than an
// eighth of the time spent showing them, so the drawing keeps its speed on
// a slow display.
constexpr auto kFrameInterval = std::chrono::microseconds(16667);
constexpr int kShowingShare = 8;
// How long a key wait sleeps on the window alone before looking at the
// terminal again.
constexpr int kTerminalPollMs = 10;

class WindowDevice final : public Device {
 public:
  WindowDevice() : canvas_(std::make_unique<SdlCanvas>(program_invocation_short_name)), start_(Clock::now()) {
    if (::isatty(STDIN_FILENO)) terminal_.emplace(STDIN_FILENO);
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
      int timeout = static_cast<int>(std::chrono::duration_cast<milliseconds>(next_animation(now) - now).count()) + 1;
      if (terminal_) timeout = std::min(timeout, kTerminalPollMs);
      canvas_->wait(window_keys_, timeout);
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
    if (terminal_) terminal_->restore();
    canvas_.reset();
  }

  void hand_over() override {
    terminal_.reset();
    if (canvas_) canvas_->hide();
  }

  void take_back() override {
    if (::isatty(STDIN_FILENO)) terminal_.emplace(STDIN_FILENO);
    if (canvas_) canvas_->reveal();
    shown_.reset();
  }

 private:
  struct Shown {
    bool graphics = false;
    std::uint64_t generation = 0;
    std::array<Cell, TextScreen::kColumns * TextScreen::kRows> cells{};
    int cursor_column = -1, cursor_row = -1;
    bool blink_visible = true, cursor_visible = true;
  };

  void remember(const Display& display) {
    text_ = &display.text;
    graphics_ = &display.graphics;
    graphics_mode_ = display.graphics_mode;
  }

  // Keys from the window and the terminal, in the order taken; a close or
  // Ctrl-C is an interrupt.
  void take_keys() {
    if (!canvas_) return;
    canvas_->pump(window_keys_);
    if (canvas_->close_requested()) throw Interrupted{};
    if (terminal_) terminal_->read_available(window_keys_);
    while (!window_keys_.empty()) {
      const WindowKey key = window_keys_.front();
      window_keys_.pop_front();
      if (key.interrupt) throw Interrupted{};
      keys_.push_back(key.key);
    }
  }

  bool phase_visible(Clock::time_point now, milliseconds phase) const { return ((now - start_) / phase) % 2 == 0; }

  Clock::time_point next_animation(Clock::time_point now) const {
    if (text_ == nullptr || graphics_mode_) return now + milliseconds(1000);
    const auto since = now - start_;
    return start_ + (since / kCursorPhase + 1) * kCursorPhase;
  }

  void draw(Clock::time_point now) {
    if (text_ == nullptr || !canvas_) return;
    if (graphics_mode_) {
      if (shown_ && shown_->graphics && shown_->generation == graphics_->generation()) return;
      canvas_->show(graphics_->data(), Framebuffer::kWidth, Framebuffer::kHeight);
      shown_ = Shown{true, graphics_->generation()};
      return;
    }
    Shown now_shown;
    for (int row = 0; row < TextScreen::kRows; ++row)
      for (int column = 0; column < TextScreen::kColumns; ++column)
        now_shown.cells[static_cast<std::size_t>(row * TextScreen::kColumns + column)] = text_->at(column, row);
    now_shown.cursor_column = text_->cursor_column();
    now_shown.cursor_row = text_->cursor_row();
    now_shown.blink_visible = phase_visible(now, kBlinkPhase) || !has_blinking_cells(*text_);
    now_shown.cursor_visible = phase_visible(now, kCursorPhase);
    if (shown_ && !shown_->graphics && shown_->cells == now_shown.cells &&
        shown_->cursor_column == now_shown.cursor_column && shown_->cursor_row == now_shown.cursor_row &&
        shown_->blink_visible == now_shown.blink_visible && shown_->cursor_visible == now_shown.cursor_visible)
      return;
    picture_.draw(*text_, now_shown.blink_visible, now_shown.cursor_visible);
    canvas_->show(picture_.data(), TextPicture::kWidth, TextPicture::kHeight);
    shown_ = now_shown;
  }

  std::unique_ptr<SdlCanvas> canvas_;  // closed at shutdown
  std::optional<TerminalKeyboard> terminal_;
  Clock::time_point start_;
  Clock::time_point next_frame_{};
  std::deque<WindowKey> window_keys_;
  std::deque<Key> keys_;
  // The screen model of the last present; the runtime keeps it for the whole run.
  const TextScreen* text_ = nullptr;
  const Framebuffer* graphics_ = nullptr;
  bool graphics_mode_ = false;
  std::optional<Shown> shown_;
  TextPicture picture_;
};

}  // namespace

std::unique_ptr<Device> make_sdl_window_device(const Settings&) { return std::make_unique<WindowDevice>(); }

}  // namespace symulacje
