#include "devices/sources/page_events.hpp"

#include <string>

#include "devices/sources/page_keys.hpp"

namespace symulacje {
namespace {

// Keys taken from the page at a time.
constexpr int kTypedAtOnce = 256;

}  // namespace

PageEvents::PageEvents()
    : input_(
          page::replay(), [this] { return typed_key(); },
          [this](std::string_view text, bool key) {
            if (writing_) writing_ = page::written(std::string(text), key);
          }) {
  tell_if_replayed();
}

std::optional<Key> PageEvents::typed_key() {
  for (;;) {
    if (typed_.empty()) {
      for (page::TypedKey& key : page::take_keys(kTypedAtOnce)) typed_.push_back(std::move(key));
      if (typed_.empty()) return std::nullopt;
    }
    const page::TypedKey typed = std::move(typed_.front());
    typed_.pop_front();
    const auto key = translate_page_key(typed.name, typed.modifiers);
    if (!key) continue;
    if (*key == plain_key(keys::kCtrlC)) {
      interrupted_ = true;
      return std::nullopt;
    }
    return key;
  }
}

void PageEvents::tell_if_replayed() {
  if (replay_told_ || input_.replaying()) return;
  replay_told_ = true;
  page::replayed();
}

void PageEvents::collect(InputEvents& events) {
  // Ctrl-C ends the run at once, not after the keys typed before it.
  if (interrupted_ || page::interrupted()) {
    events.interrupt();
    return;
  }
  // A key is taken only when the run is to have one: a link gives its keys
  // where the run took them, and a key not yet wanted stays the page's.
  if (events.has_keys()) return;
  std::optional<Key> key;
  if (events.asked() == InputEvents::Asked::Check) {
    if (input_.check()) key = input_.take();
  } else {
    key = input_.take();
  }
  tell_if_replayed();
  if (interrupted_) {
    events.interrupt();
    return;
  }
  if (key) events.key(*key);
}

void PageEvents::wait(int timeout_ms) {
  // The page's wait has no "for ever": a key ends it early anyway.
  page::wait(timeout_ms < 0 ? 1000 : timeout_ms);
}

std::optional<std::uint32_t> PageEvents::clock(std::uint32_t system_seconds) {
  const std::uint32_t seconds = input_.clock(system_seconds);
  tell_if_replayed();
  return seconds;
}

}  // namespace symulacje
