// Keys typed on the page (devices/platform/page.hpp), as the browser names
// them in its keyboard events (devices/sources/page_keys.hpp), or first the
// keys and clock readings of a link to a run, which the run replays
// (devices/sources/page_input.hpp); and what the run takes, written out for
// a link to it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "devices/input_source.hpp"
#include "devices/platform/page.hpp"
#include "devices/sources/page_input.hpp"

namespace symulacje {

class PageEvents final : public InputSource {
 public:
  PageEvents();

  // One key at a time: at a key wait the next one, at a check for a key
  // (kbhit) the one found there, if any, which a link then gives at the
  // same check.
  void collect(InputEvents& events) override;
  bool ended() const override { return input_.ended(); }
  bool ends_input() const override { return true; }
  // The page is waited on by giving it its turn.
  bool waits_itself() const override { return true; }
  void wait(int timeout_ms) override;
  std::optional<std::uint32_t> clock(std::uint32_t system_seconds) override;

 private:
  // The next key typed that the programs read; the others are passed over.
  std::optional<Key> typed_key();
  void tell_if_replayed();

  std::deque<page::TypedKey> typed_;  // taken from the page, not yet read
  bool interrupted_ = false;
  bool writing_ = true;  // the page still wants the link's text
  bool replay_told_ = false;
  PageInput input_;
};

}  // namespace symulacje
