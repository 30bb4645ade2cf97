// Interactive runs in a terminal: the text screen drawn with colours on the
// alternate screen, keys read raw, the graphics surface in a window when a
// display is there, else as pictures in the terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "devices/device.hpp"
#include "devices/display_watch.hpp"
#include "devices/graphics_window.hpp"
#include "devices/settings.hpp"
#include "devices/terminal/colours.hpp"
#include "devices/terminal/key_parser.hpp"
#include "devices/terminal/screen_renderer.hpp"

namespace symulacje {

std::unique_ptr<Device> make_terminal_device(const Settings& settings);

class TerminalDevice final : public Device {
 public:
  // Takes over the terminal (raw mode, alternate screen) at once.
  TerminalDevice(const Settings& settings, int input_fd, int output_fd);

  void present(const Display& display) override;
  std::optional<Key> read_key() override;
  bool key_ready() override;
  void idle(const Display& display) override;
  void shutdown(const Display& display) override;
  void hand_over() override;
  void take_back() override;

 private:
  using Clock = std::chrono::steady_clock;

  Millis now() const;
  void remember(const Display& display);
  // Brings the terminal (and the window, when `force_window` or when a
  // window frame is due) up to date with what was remembered.
  void show(bool force_window);
  void show_window(bool force);
  void show_picture();
  void enter_graphics();
  void leave_graphics();
  void check_size();
  // Handles a resize or a continue after a stop; true when the screen
  // needs drawing again.
  bool take_signals();
  // Reads what the terminal sent, waiting at most `timeout_ms` (-1: no
  // limit); false once the input has ended.
  bool read_input(int timeout_ms);
  // Moves complete keys from the parser and the window into the queue.
  void collect_keys();
  // The user asked for the end: Ctrl-C, or the window closed.
  [[noreturn]] void interrupted();
  void close_window();
  void write_out(std::string_view bytes);
  // Tells the user when a forced sixel picture went to a terminal that
  // does not list sixel.
  void note_unseen_sixel();

  int input_fd_;
  int output_fd_;
  std::optional<PictureKind> forced_pictures_;
  ScreenRenderer renderer_;
  KeyParser parser_;
  std::deque<Key> keys_;
  bool input_ended_ = false;

  // What the runtime showed last; the screen and surface live as long as
  // the process, so redraws after a resize or a stop can use them.
  const TextScreen* text_ = nullptr;
  const Framebuffer* graphics_ = nullptr;
  bool graphics_mode_ = false;

  bool in_graphics_ = false;  // the surface is being shown
  std::optional<PictureKind> pictures_;
  std::unique_ptr<GraphicsWindow> window_;
  // Watches the terminal for Ctrl-C while a call on the window's display
  // does not come back; made when a window may first open.
  std::unique_ptr<DisplayWatch> watch_;
  Clock::time_point next_window_frame_{};
  std::uint64_t window_generation_ = 0;
  std::uint64_t picture_generation_ = 0;
  bool picture_stale_ = true;
  bool kitty_used_ = false;
  // The terminal's last answer to the device attributes query.
  std::optional<std::vector<int>> device_attributes_;
  bool sixel_asked_ = false;

  int columns_ = 80, rows_ = 25;
  int pixel_width_ = 0, pixel_height_ = 0;
  bool too_small_ = false;
  bool message_shown_ = false;

  Clock::time_point next_frame_{};
};

}  // namespace symulacje
