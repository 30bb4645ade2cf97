/*
 * Hands out characters from one edited line at a time. peek calls read_line once the position
 * reaches the line's end, and get and skip_white_space go through peek, so they may ask for keys
 * too.
 */
#include "core/line_input.hpp"

namespace symulacje {

void LineInput::read_line() {
  line_.clear();
  position_ = 0;
  for (;;) {
    const std::optional<Key> key = read_key_();
    if (!key) {
      // What was typed before the input ended stays in the line without a line feed, and peek
      // still serves it before giving -1.
      ended_ = true;
      return;
    }
    if (key->extended) continue;
    const std::uint8_t code = key->code;
    if (code == keys::kEnter || code == '\n') {
      echo_("\n");
      line_ += '\n';
      return;
    }
    if (code == keys::kBackspace || code == 0x7F) {
      if (!line_.empty()) {
        line_.pop_back();
        echo_("\b \b");
      }
      continue;
    }
    if (code == keys::kEscape) {
      // Escape abandons what was typed on this line.
      while (!line_.empty()) {
        line_.pop_back();
        echo_("\b \b");
      }
      continue;
    }
    if (code < 0x20 && code != keys::kTab) continue;
    // Enter and the editing keys are handled above, so they still work on a full line.
    if (line_.size() >= kMaxLine) continue;
    line_ += static_cast<char>(code);
    echo_(std::string_view(line_).substr(line_.size() - 1));
  }
}

int LineInput::peek() {
  while (position_ >= line_.size()) {
    if (ended_) return -1;
    read_line();
    if (line_.empty() && ended_) return -1;
  }
  // Unsigned, so that byte 0xFF is 255 and not the -1 of the end.
  return static_cast<unsigned char>(line_[position_]);
}

int LineInput::get() {
  const int c = peek();
  if (c >= 0) ++position_;
  return c;
}

bool LineInput::skip_white_space() {
  for (;;) {
    const int c = peek();
    if (c < 0) return false;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return true;
    ++position_;
  }
}

}  // namespace symulacje
