/*
 * Keeps the terminal showing the text screen: a due show turns the screen into a frame and writes
 * the bytes the renderer makes of it. A terminal that is too small gets a message instead;
 * otherwise, while aside_ is set, nothing is drawn. Both cases set stale_, so the next possible
 * draw happens even if no further change arrives.
 */
#include "devices/sinks/terminal_text.hpp"

#include <string>
#include <utility>

#include "devices/platform/terminal.hpp"
#include "devices/sinks/terminal/size_message.hpp"
#include "devices/sinks/terminal/terminal_frame.hpp"

namespace symulacje {

TerminalText::TerminalText(const Screen& screen, Terminal& terminal, ColourMode mode, TerminalCharset charset,
                           bool keep_final_screen)
    : screen_(screen),
      terminal_(terminal),
      renderer_(mode, std::move(charset)),
      mark_(screen.changes().mark()),
      keep_final_screen_(keep_final_screen) {
  renderer_.set_terminal_size(terminal_.columns(), terminal_.rows());
}

TerminalText::~TerminalText() { screen_.changes().forget(mark_); }

void TerminalText::show(const Moment& moment) {
  if (!pace_.due(moment)) return;
  draw();
  pace_.shown(moment);
}

void TerminalText::draw() {
  const ScreenChanges changes = screen_.changes().take(mark_);
  // The text screen comes back whole after the surface, over whatever the
  // picture left.
  if (surface_was_open_ && !screen_.surface_open()) {
    renderer_.invalidate();
    stale_ = true;
  }
  // Updated before the early returns below, so a surface that closes while the terminal is too
  // small is still noticed.
  surface_was_open_ = screen_.surface_open();
  if (terminal_.too_small()) {
    // The message is written once; redraw clears the flag, so a new size gets a new message.
    if (message_shown_) return;
    std::string message = "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
    int row = 0;
    for (const std::string& line : size_message(terminal_.columns(), terminal_.rows()))
      message += "\x1b[" + std::to_string(++row) + ";1H" + line;
    terminal_.write(message);
    message_shown_ = true;
    // The message replaced what the renderer remembers, and a later frame sent as differences
    // would leave parts of it standing.
    renderer_.invalidate();
    stale_ = true;
    return;
  }
  message_shown_ = false;
  if (aside_) {
    stale_ = true;
    return;
  }
  if (!stale_ && !changes.any()) return;
  stale_ = false;
  terminal_.write(renderer_.render(text_frame(screen_.text())));
}

void TerminalText::redraw() {
  // Measured first, because the renderer is given the size read here.
  terminal_.measure();
  renderer_.set_terminal_size(terminal_.columns(), terminal_.rows());
  renderer_.invalidate();
  message_shown_ = false;
  stale_ = true;
}

void TerminalText::shutdown() {
  if (!keep_final_screen_) {
    terminal_.end({});
    return;
  }
  terminal_.end(final_screen(text_frame(screen_.text()), renderer_.mode(), renderer_.charset()));
}

}  // namespace symulacje
