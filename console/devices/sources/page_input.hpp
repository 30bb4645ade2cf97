// What a run on the page reads: the events of a link to a run first, then
// the keys typed on the page and the system's clock; and every key and
// clock reading the run takes, written out as a link's text, so that a
// link to the run replays it exactly. A key first seen at a check for a
// key (kbhit) carries that check's number, so that a replay gives it at the
// same check. Where the link's events no longer fit the run (a key where
// the run reads the clock, a key taken at a check where the run waits for
// a key), the input ends there, as a native run's input does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/key.hpp"
#include "devices/sources/run_link.hpp"

namespace symulacje {

class PageInput {
 public:
  // The next key typed on the page, or nullopt when none is waiting.
  using TypedKey = std::function<std::optional<Key>()>;
  // The link's text for what the run took; `key` when it is a key.
  using Written = std::function<void(std::string_view text, bool key)>;

  PageInput(std::string_view link, TypedKey typed, Written written);

  // The next key for a key wait, or nullopt when none is there yet, or
  // when the input has ended (ended()).
  std::optional<Key> take();
  // A check for a key during a long drawing: true when one is there (take
  // then gives it), and once the input has ended.
  bool check();
  // The calendar clock as the run reads it, given the system's.
  std::uint32_t clock(std::uint32_t system);

  bool ended() const { return ended_; }
  // The link's events are still being given.
  bool replaying() const { return !ended_ && next_ < replay_.size(); }
  // A key that take() gives without asking the page: the link's next one,
  // or one found at a check.
  bool key_at_hand() const;

 private:
  void took(Key key, int check);
  void replayed();
  void end();

  TypedKey typed_;
  Written written_;
  std::vector<LinkEvent> replay_;
  std::size_t next_ = 0;  // the next of replay_ to give
  bool input_ends_after_replay_ = false;
  bool ended_ = false;
  std::optional<Key> found_;  // taken at a check, for the next take()
  int checks_ = 0;            // checks since the key before
  std::optional<std::uint32_t> last_reading_;
};

}  // namespace symulacje
