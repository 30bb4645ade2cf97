#include "devices/sources/page_events.hpp"

#include "devices/platform/page.hpp"
#include "devices/sources/page_keys.hpp"

namespace symulacje {

void PageEvents::collect(InputEvents& events) {
  while (const auto typed = page::take_key()) {
    const auto key = translate_page_key(typed->name, typed->modifiers);
    if (!key) continue;
    if (*key == plain_key(keys::kCtrlC)) {
      events.interrupt();
      return;
    }
    events.key(*key);
  }
}

void PageEvents::wait(int timeout_ms) {
  // The page's wait has no "for ever": a key ends it early anyway.
  page::wait(timeout_ms < 0 ? 1000 : timeout_ms);
}

}  // namespace symulacje
