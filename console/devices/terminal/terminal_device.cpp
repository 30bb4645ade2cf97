#include "devices/terminal/terminal_device.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/device_error.hpp"
#include "devices/display_watch.hpp"
#include "devices/terminal/cell_colours.hpp"
#include "devices/terminal/half_blocks.hpp"
#include "devices/terminal/kitty_picture.hpp"
#include "devices/terminal/sixel_picture.hpp"
#include "devices/terminal/size_message.hpp"
#include "devices/terminal/terminal_capabilities.hpp"
#include "devices/terminal/terminal_frame.hpp"
#include "devices/terminal/terminal_session.hpp"
#include "devices/write_all.hpp"

namespace symulacje {
namespace {

// During a long drawing the terminal is brought up to date about 30 times a
// second, a window about 60 times.
constexpr auto kFrameInterval = std::chrono::milliseconds(33);
constexpr auto kWindowFrameInterval = std::chrono::milliseconds(16);
// Drawing may take at most this share of a long computation's time: a slow
// terminal picture is then shown less often.
constexpr int kComputeShare = 16;
// How often a key wait looks at a window that has no descriptor to wait on.
constexpr int kWindowPollMs = 16;
// How long a terminal may take to say what it is; one that says nothing
// gets half-block pictures.
constexpr Millis kAttributesWait = 300;
// How long the end of a run waits for an answer asked of the terminal and
// not yet come.
constexpr Millis kLateAnswerWait = 100;
constexpr int kKittyImage = 1;
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kCtrlZ = 26;

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Device> make_terminal_device(const Settings& settings) {
  return std::make_unique<TerminalDevice>(settings, STDIN_FILENO, STDOUT_FILENO);
}

TerminalDevice::TerminalDevice(const Settings& settings, int input_fd, int output_fd)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      forced_pictures_(settings.pictures),
      renderer_(colour_mode_for(std::getenv("COLORTERM"), std::getenv("TERM")), TerminalCharset::from_locale()) {
  parser_.set_high_bytes(renderer_.charset().typed_bytes());
  if (forced_pictures_ == PictureKind::Sixel && !sixel_available())
    notice("this build has no sixel pictures; showing half blocks");
  terminal_session::begin(input_fd_, output_fd_);
  check_size();
}

Millis TerminalDevice::now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void TerminalDevice::remember(const Display& display) {
  text_ = &display.text;
  graphics_ = &display.graphics;
  graphics_mode_ = display.graphics_mode;
}

void TerminalDevice::present(const Display& display) {
  remember(display);
  // Keys typed ahead (a pasted or scripted dialogue) are read at once: a
  // frame drawn now would be replaced before anyone saw it, and a picture
  // frame costs a whole sixel image. The key wait that finds no key draws.
  if (key_ready() && !keys_.empty()) return;
  show(true);
  next_frame_ = Clock::now() + kFrameInterval;
}

void TerminalDevice::idle(const Display& display) {
  const auto start = Clock::now();
  const bool frame_due = start >= next_frame_;
  if (!frame_due && !(window_ && start >= next_window_frame_)) return;
  remember(display);
  if (!frame_due) {
    show_window(false);
    return;
  }
  show(false);
  const auto spent = Clock::now() - start;
  next_frame_ = start + std::max<Clock::duration>(kFrameInterval, spent * kComputeShare);
}

void TerminalDevice::show(bool force_window) {
  take_signals();
  if (graphics_mode_ && !in_graphics_) enter_graphics();
  if (!graphics_mode_ && in_graphics_) leave_graphics();
  if (window_) show_window(force_window);
  if (too_small_) {
    if (message_shown_) return;
    std::string message = "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
    int row = 0;
    for (const std::string& line : size_message(columns_, rows_))
      message += "\x1b[" + std::to_string(++row) + ";1H" + line;
    write_out(message);
    message_shown_ = true;
    renderer_.invalidate();
    picture_stale_ = true;
    return;
  }
  message_shown_ = false;
  if (in_graphics_ && !window_) {
    show_picture();
  } else {
    write_out(renderer_.render(text_frame(*text_)));
  }
}

void TerminalDevice::show_window(bool force) {
  const auto start = Clock::now();
  if (!force && start < next_window_frame_) return;
  if (force || graphics_->generation() != window_generation_) {
    const DisplayWatch::Inside inside(watch_.get());
    window_->show(*graphics_);
  }
  window_generation_ = graphics_->generation();
  next_window_frame_ = start + kWindowFrameInterval;
}

void TerminalDevice::show_picture() {
  // Not yet decided: a suspend while the terminal was being asked.
  if (!pictures_) return;
  if (!picture_stale_ && graphics_->generation() == picture_generation_) return;
  // A picture over a screen of unknown content starts from a clear one, so
  // nothing shows around or through it.
  const std::string clear = picture_stale_ ? "\x1b[0m\x1b[H\x1b[2J" : "";
  switch (*pictures_) {
    case PictureKind::Blocks: {
      PictureCells cells = picture_cells_for(columns_, rows_);
      cells.bright_backgrounds = bright_backgrounds(renderer_.mode());
      const TerminalCharset& charset = renderer_.charset();
      cells.half_blocks = charset.has(kUpperHalfBlock) && charset.has(kLowerHalfBlock) && charset.has(kFullBlock);
      write_out(renderer_.render(picture_frame(SurfaceView::of(*graphics_), cells)));
      break;
    }
    case PictureKind::Sixel: {
      int width = Framebuffer::kWidth;
      int height = Framebuffer::kHeight;
      if (pixel_width_ > 0 && pixel_height_ > 0) {
        // Within 80 columns and 24 rows: an image that reached the last row
        // would make the terminal scroll the screen when it moves the cursor
        // below the image.
        width = std::min(width, pixel_width_ * TerminalFrame::kColumns / columns_);
        height = std::min(height, pixel_height_ * (TerminalFrame::kRows - 1) / rows_ / 6 * 6);
      }
      if (width > 0 && height > 0)
        write_out(clear + "\x1b[?25l\x1b[H" + encode_sixel(shrink(*graphics_, width, height)));
      break;
    }
    case PictureKind::Kitty:
      write_out(clear + "\x1b[?25l\x1b[H" +
                encode_kitty(shrink(*graphics_, Framebuffer::kWidth, Framebuffer::kHeight), TerminalFrame::kColumns,
                             TerminalFrame::kRows, kKittyImage));
      kitty_used_ = true;
      break;
  }
  picture_generation_ = graphics_->generation();
  picture_stale_ = false;
}

void TerminalDevice::enter_graphics() {
  in_graphics_ = true;
  if (set("DISPLAY") || set("WAYLAND_DISPLAY")) {
    // From here on a display that stops answering could hold the run.
    if (!watch_) watch_ = std::make_unique<DisplayWatch>(input_fd_);
    const DisplayWatch::Inside inside(watch_.get());
    window_ = open_graphics_window(program_invocation_short_name);
  }
  if (window_) {
    window_generation_ = graphics_->generation() - 1;
    return;
  }
  if (!pictures_) {
    const TerminalIdentity identity{std::getenv("TERM"), std::getenv("KITTY_WINDOW_ID"), std::getenv("TMUX")};
    // Only a run that may show sixel pictures loads the sixel module.
    const bool sixel_wanted =
        forced_pictures_ ? *forced_pictures_ == PictureKind::Sixel : !speaks_kitty_graphics(identity);
    const bool sixel = sixel_wanted && sixel_available();
    std::optional<std::vector<int>> attributes;
    if (!forced_pictures_ && sixel) {
      write_out("\x1b[c");
      const Millis deadline = now() + kAttributesWait;
      for (;;) {
        collect_keys();
        attributes = device_attributes_;
        const Millis left = deadline - now();
        if (attributes || input_ended_ || left <= 0) break;
        read_input(static_cast<int>(left));
      }
    }
    // A forced sixel picture asks as well, without waiting: whether the
    // terminal lists sixel is told after the run.
    if (forced_pictures_ == PictureKind::Sixel && sixel) {
      write_out("\x1b[c");
      sixel_asked_ = true;
    }
    pictures_ = choose_pictures(forced_pictures_, identity, attributes, sixel);
  }
  picture_stale_ = true;
}

void TerminalDevice::leave_graphics() {
  in_graphics_ = false;
  close_window();
  if (kitty_used_) write_out(kitty_delete(kKittyImage));
  // The text screen comes back whole, over whatever the picture left.
  renderer_.invalidate();
}

void TerminalDevice::check_size() {
  winsize size{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    pixel_width_ = size.ws_xpixel;
    pixel_height_ = size.ws_ypixel;
  }
  too_small_ = columns_ < TerminalFrame::kColumns || rows_ < TerminalFrame::kRows;
  renderer_.set_terminal_size(columns_, rows_);
}

bool TerminalDevice::take_signals() {
  bool redraw = false;
  if (terminal_session::take_resized()) {
    check_size();
    redraw = true;
  }
  if (terminal_session::take_continued()) redraw = true;
  if (redraw) {
    renderer_.invalidate();
    picture_stale_ = true;
    message_shown_ = false;
  }
  return redraw;
}

bool TerminalDevice::read_input(int timeout_ms) {
  if (input_ended_) return false;
  // The window's events wake the wait too, when it has a descriptor.
  const int window_fd = window_ ? window_->event_fd() : -1;
  pollfd p[2] = {{input_fd_, POLLIN, 0}, {window_fd, POLLIN, 0}};
  const int ready = ::poll(p, window_fd >= 0 ? 2 : 1, timeout_ms);
  if (ready <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;  // nothing yet, a signal, the window
  char buffer[4096];
  const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
  if (n > 0) {
    parser_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now());
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // End of file, or the terminal hung up (EIO).
  input_ended_ = true;
  return false;
}

void TerminalDevice::collect_keys() {
  auto take = [this](Key key) {
    if (!key.extended && key.code == kCtrlC) interrupted();
    if (!key.extended && key.code == kCtrlZ) {
      terminal_session::suspend();
      take_signals();
      if (text_ != nullptr) show(true);
      return;
    }
    // Typed while the screen could not be seen: not taken blind into an answer.
    if (too_small_) return;
    keys_.push_back(key);
  };
  if (watch_) {
    const std::string typed = watch_->take_typed();
    if (!typed.empty()) parser_.feed(typed, now());
  }
  while (const auto key = parser_.next(now())) take(*key);
  if (auto attributes = parser_.take_device_attributes()) device_attributes_ = std::move(attributes);
  if (window_) {
    bool closed = false;
    {
      const DisplayWatch::Inside inside(watch_.get());
      while (const auto key = window_->poll_key()) take(*key);
      closed = window_->closed();
    }
    if (closed) interrupted();
  }
}

void TerminalDevice::interrupted() {
  // A window that does not answer cannot keep the run from ending now.
  if (watch_) watch_->ending();
  throw Interrupted{};
}

void TerminalDevice::close_window() {
  const DisplayWatch::Inside inside(watch_.get());
  window_.reset();
}

std::optional<Key> TerminalDevice::read_key() {
  for (;;) {
    collect_keys();
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (input_ended_) return std::nullopt;
    int timeout = -1;
    if (const auto deadline = parser_.deadline()) timeout = static_cast<int>(std::max<Millis>(0, *deadline - now()));
    if (window_ && window_->event_fd() < 0) timeout = timeout < 0 ? kWindowPollMs : std::min(timeout, kWindowPollMs);
    read_input(timeout);
    if (take_signals() && text_ != nullptr) show(true);
    if (window_) show_window(false);
  }
}

bool TerminalDevice::key_ready() {
  collect_keys();
  if (keys_.empty() && !input_ended_) {
    read_input(0);
    collect_keys();
  }
  return !keys_.empty() || input_ended_;
}

void TerminalDevice::shutdown(const Display& display) {
  remember(display);
  if (sixel_asked_) note_unseen_sixel();
  close_window();
  if (kitty_used_) write_out(kitty_delete(kKittyImage));
  if (const int error =
          terminal_session::end(final_screen(text_frame(display.text), renderer_.mode(), renderer_.charset())))
    throw DeviceError(DeviceError::Kind::Output, std::string("cannot write to the terminal: ") + std::strerror(error));
}

void TerminalDevice::note_unseen_sixel() {
  // An answer still on its way is waited for a little; the keys that come
  // with it no longer matter.
  for (const Millis deadline = now() + kLateAnswerWait; !device_attributes_ && !input_ended_ && now() < deadline;) {
    read_input(static_cast<int>(std::max<Millis>(0, deadline - now())));
    while (parser_.next(now())) {
    }
    if (auto attributes = parser_.take_device_attributes()) device_attributes_ = std::move(attributes);
  }
  if (!device_attributes_ || !attributes_list_sixel(*device_attributes_))
    notice("the terminal did not report sixel graphics; the picture may not have shown");
}

void TerminalDevice::hand_over() {
  // The other program starts from the terminal as this run found it; the
  // surface, if open, is shown again after take_back.
  if (in_graphics_) leave_graphics();
  terminal_session::hand_over();
}

void TerminalDevice::take_back() {
  terminal_session::take_back();
  // The other program may have left anything on the screen, at any size.
  check_size();
  renderer_.invalidate();
  picture_stale_ = true;
  message_shown_ = false;
}

void TerminalDevice::write_out(std::string_view bytes) {
  if (const int error = write_all(output_fd_, bytes))
    throw DeviceError(DeviceError::Kind::Output, std::string("cannot write to the terminal: ") + std::strerror(error));
}

}  // namespace symulacje
