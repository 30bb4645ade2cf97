#include "devices/sinks/terminal_pictures.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/framebuffer.hpp"
#include "devices/platform/png_encoder.hpp"
#include "devices/platform/terminal.hpp"
#include "devices/sinks/chart_window.hpp"
#include "devices/sinks/terminal/cell_colours.hpp"
#include "devices/sinks/terminal/half_blocks.hpp"
#include "devices/sinks/terminal/kitty_picture.hpp"
#include "devices/sinks/terminal/sixel_picture.hpp"
#include "devices/sinks/terminal/terminal_capabilities.hpp"
#include "devices/sources/terminal_keys.hpp"

namespace symulacje {
namespace {

// How long a terminal may take to say what it is; one that says nothing
// gets half-block pictures.
constexpr auto kAttributesWait = std::chrono::milliseconds(300);
// An answer later than that is still read off the terminal before the run
// gives it back, never left for the shell to read as typed: the end of the
// run waits for it up to this long more, and no longer than this past the
// first wait.
constexpr auto kLateAnswerWait = std::chrono::seconds(1);
constexpr int kKittyImage = 1;

}  // namespace

TerminalPictures::TerminalPictures(const Screen& screen, const Settings& settings, Terminal& terminal,
                                   TerminalKeys& keys, TerminalText& text, const ChartWindow& window)
    : screen_(screen),
      terminal_(terminal),
      keys_(keys),
      text_(text),
      window_(window),
      forced_(settings.pictures),
      surroundings_(settings.surroundings),
      mark_(screen.changes().mark()) {
  if (forced_ == PictureKind::Sixel && !sixel_available()) {
    const std::string& problem = sixel_module_problem();
    notice(problem.empty() ? "this build has no sixel pictures; showing half blocks"
                           : problem + "; showing half blocks");
  }
}

TerminalPictures::~TerminalPictures() { screen_.changes().forget(mark_); }

void TerminalPictures::show(const Moment& moment) {
  if (!pace_.due(moment)) return;
  draw();
  pace_.shown(moment);
}

void TerminalPictures::draw() {
  const bool wanted = screen_.surface_open() && !window_.showing();
  if (wanted && !showing_) enter();
  if (!wanted && showing_) leave();
  if (!showing_) return;
  if (terminal_.too_small()) {
    stale_ = true;
    return;
  }
  show_picture();
}

void TerminalPictures::enter() {
  showing_ = true;
  text_.stand_aside(true);
  if (!kind_) kind_ = choose();
  stale_ = true;
}

void TerminalPictures::leave() {
  showing_ = false;
  text_.stand_aside(false);
  if (kitty_used_) terminal_.write(kitty_delete(kKittyImage));
}

PictureKind TerminalPictures::choose() {
  const TerminalIdentity identity{value_or_null(surroundings_.term), value_or_null(surroundings_.kitty_window_id),
                                  value_or_null(surroundings_.tmux)};
  // Only a run that may show sixel pictures loads the sixel module.
  const bool sixel_wanted = forced_ ? *forced_ == PictureKind::Sixel : !speaks_kitty_graphics(identity);
  const bool sixel = sixel_wanted && sixel_available();
  if (sixel_wanted && !forced_ && !sixel && !sixel_module_problem().empty())
    notice(sixel_module_problem() + "; showing half blocks");
  std::optional<std::vector<int>> attributes;
  if (!forced_ && sixel) {
    keys_.ask_device_attributes();
    asked_ = Clock::now();
    attributes = keys_.device_attributes(*asked_ + kAttributesWait);
  }
  // A forced sixel picture asks as well, without waiting: whether the
  // terminal lists sixel is told after the run.
  if (forced_ == PictureKind::Sixel && sixel) {
    keys_.ask_device_attributes();
    asked_ = Clock::now();
    sixel_asked_ = true;
  }
  return choose_pictures(forced_, identity, attributes, sixel);
}

void TerminalPictures::show_picture() {
  const ScreenChanges changes = screen_.changes().take(mark_);
  if (!stale_ && !changes.surface && !changes.everything) return;
  // A picture over a screen of unknown content starts from a clear one, so
  // nothing shows around or through it.
  const std::string clear = stale_ ? "\x1b[0m\x1b[H\x1b[2J" : "";
  const Framebuffer& surface = screen_.surface();
  switch (*kind_) {
    case PictureKind::Blocks: {
      PictureCells cells = picture_cells_for(terminal_.columns(), terminal_.rows());
      ScreenRenderer& renderer = text_.renderer();
      cells.bright_backgrounds = bright_backgrounds(renderer.mode());
      const TerminalCharset& charset = renderer.charset();
      cells.half_blocks = charset.has(kUpperHalfBlock) && charset.has(kLowerHalfBlock) && charset.has(kFullBlock);
      terminal_.write(renderer.render(picture_frame(SurfaceView::of(surface), cells)));
      break;
    }
    case PictureKind::Sixel: {
      int width = Framebuffer::kWidth;
      int height = Framebuffer::kHeight;
      if (terminal_.pixel_width() > 0 && terminal_.pixel_height() > 0) {
        // Within 80 columns and 24 rows: an image that reached the last row
        // would make the terminal scroll the screen when it moves the cursor
        // below the image.
        width = std::min(width, terminal_.pixel_width() * Terminal::kColumns / terminal_.columns());
        height = std::min(height, terminal_.pixel_height() * (Terminal::kRows - 1) / terminal_.rows() / 6 * 6);
      }
      if (width <= 0 || height <= 0) break;
      const std::string image = encode_sixel(shrink(surface, width, height));
      if (image.empty()) {
        // libsixel failed: the picture goes on in half blocks, never blank.
        if (!sixel_failed_) notice("libsixel could not make a sixel image; showing half blocks");
        sixel_failed_ = true;
        kind_ = PictureKind::Blocks;
        stale_ = true;
        show_picture();
        return;
      }
      terminal_.write(clear + "\x1b[?25l\x1b[H" + image);
      break;
    }
    case PictureKind::Kitty:
      terminal_.write(clear + "\x1b[?25l\x1b[H" +
                      encode_kitty(shrink(surface, Framebuffer::kWidth, Framebuffer::kHeight), Terminal::kColumns,
                                   Terminal::kRows, kKittyImage));
      if (!deflate_noted_ && !png_module_problem().empty())
        notice(png_module_problem() + "; kitty pictures were sent uncompressed");
      deflate_noted_ = true;
      kitty_used_ = true;
      break;
  }
  stale_ = false;
}

void TerminalPictures::hand_over() {
  // The other program starts from the terminal as this run found it; the
  // surface, if open, is shown again after take_back.
  if (showing_) leave();
}

void TerminalPictures::shutdown() {
  // Before the terminal is given back: an answer read once its modes are
  // the shell's would be echoed. The keys that come with it no longer
  // matter.
  if (asked_) {
    const auto deadline = std::min(*asked_ + kAttributesWait + kLateAnswerWait, Clock::now() + kLateAnswerWait);
    const auto attributes = keys_.device_attributes(deadline, true);
    // A late answer counts as well.
    if (sixel_asked_ && (!attributes || !attributes_list_sixel(*attributes)))
      notice("the terminal did not report sixel graphics; the picture may not have shown");
  }
  if (kitty_used_) terminal_.write(kitty_delete(kKittyImage));
}

}  // namespace symulacje
