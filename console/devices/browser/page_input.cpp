#include "devices/browser/page_input.hpp"

#include <utility>

namespace symulacje {

PageInput::PageInput(std::string_view link, TypedKey typed, Written written)
    : typed_(std::move(typed)), written_(std::move(written)) {
  ReadLink read = read_link(link);
  replay_.assign(read.events.begin(), read.events.end());
  input_ends_after_replay_ = read.input_ends;
  replayed();
}

bool PageInput::key_at_hand() const {
  if (found_) return true;
  return !ended_ && !replay_.empty() && replay_.front().kind == LinkEvent::Kind::Key && replay_.front().check == 0;
}

std::optional<Key> PageInput::take() {
  // A key found at a check is the run's even where the input ends after it.
  if (found_) return std::exchange(found_, std::nullopt);
  if (ended_) return std::nullopt;
  if (!replay_.empty()) {
    const LinkEvent event = replay_.front();
    // The run waits for a key where the link's run read the clock, or
    // took the key at a check.
    if (event.kind != LinkEvent::Kind::Key || event.check > 0) {
      end();
      return std::nullopt;
    }
    replay_.pop_front();
    took(event.key, 0);
    replayed();
    return event.key;
  }
  const std::optional<Key> key = typed_();
  if (key) took(*key, 0);
  return key;
}

bool PageInput::check() {
  if (ended_) return true;
  ++checks_;
  if (found_) return true;
  if (!replay_.empty()) {
    // Any other event is not there yet at this check.
    const LinkEvent event = replay_.front();
    if (event.kind != LinkEvent::Kind::Key || event.check != checks_) return false;
    replay_.pop_front();
    found_ = event.key;
    took(event.key, event.check);
    replayed();
    return true;
  }
  found_ = typed_();
  if (found_) took(*found_, checks_);
  return found_.has_value();
}

std::uint32_t PageInput::clock(std::uint32_t system) {
  if (ended_) return system;
  std::uint32_t seconds = system;
  if (!replay_.empty()) {
    const LinkEvent event = replay_.front();
    if (event.kind != LinkEvent::Kind::Clock) {
      // The run reads the clock where the link's run took a key.
      end();
      return system;
    }
    replay_.pop_front();
    seconds = event.seconds;
  }
  written_(link_text(LinkEvent{LinkEvent::Kind::Clock, {}, 0, seconds}, last_reading_), false);
  last_reading_ = seconds;
  replayed();
  return seconds;
}

void PageInput::took(Key key, int check) {
  written_(link_text(LinkEvent{LinkEvent::Kind::Key, key, check, 0}, last_reading_), true);
  checks_ = 0;
}

void PageInput::replayed() {
  if (replay_.empty() && input_ends_after_replay_) end();
}

void PageInput::end() {
  if (ended_) return;
  ended_ = true;
  written_(kInputEndedText, false);
}

}  // namespace symulacje
