#include "devices/sources/page_input.hpp"

#include <utility>

namespace symulacje {

PageInput::PageInput(std::string_view link, TypedKey typed, Written written)
    : typed_(std::move(typed)), written_(std::move(written)) {
  ReadLink read = read_link(link);
  replay_ = std::move(read.events);
  input_ends_after_replay_ = read.input_ends;
  replayed();
}

bool PageInput::key_at_hand() const {
  if (found_) return true;
  return replaying() && replay_[next_].kind == LinkEvent::Kind::Key && replay_[next_].check == 0;
}

std::optional<Key> PageInput::take() {
  // A key found at a check is the run's even where the input ends after it.
  if (found_) return std::exchange(found_, std::nullopt);
  if (ended_) return std::nullopt;
  if (replaying()) {
    const LinkEvent event = replay_[next_];
    // The run waits for a key where the link's run read the clock, or
    // took the key at a check.
    if (event.kind != LinkEvent::Kind::Key || event.check > 0) {
      end();
      return std::nullopt;
    }
    ++next_;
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
  if (replaying()) {
    // Any other event is not there yet at this check.
    const LinkEvent event = replay_[next_];
    if (event.kind != LinkEvent::Kind::Key || event.check != checks_) return false;
    ++next_;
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
  if (replaying()) {
    const LinkEvent event = replay_[next_];
    if (event.kind != LinkEvent::Kind::Clock) {
      // The run reads the clock where the link's run took a key.
      end();
      return system;
    }
    ++next_;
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
  if (next_ == replay_.size() && input_ends_after_replay_) end();
}

void PageInput::end() {
  if (ended_) return;
  ended_ = true;
  written_(kInputEndedText, false);
}

}  // namespace symulacje
