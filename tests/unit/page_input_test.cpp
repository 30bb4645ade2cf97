// A run's input on the page: a link's events first, then the typed keys;
// what the run takes written out as the link that replays it; the input
// ending where a link no longer fits the run.
#include "devices/sources/page_input.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace symulacje {
namespace {

Key plain(char c) { return Key{static_cast<std::uint8_t>(c), false}; }

// A page: the keys typed on it, and the link's text the run writes.
struct Page {
  std::deque<Key> typed;
  std::string written;
  int keys = 0;

  PageInput input(std::string_view link) {
    return PageInput(
        link,
        [this]() -> std::optional<Key> {
          if (typed.empty()) return std::nullopt;
          const Key key = typed.front();
          typed.pop_front();
          return key;
        },
        [this](std::string_view text, bool key) {
          written += text;
          keys += key ? 1 : 0;
        });
  }
};

TEST(PageInput, TheLinksKeysComeFirstThenTheTypedOnesAndAllAreWrittenOut) {
  Page page;
  page.typed = {plain('c')};
  PageInput input = page.input("ab~");
  EXPECT_TRUE(input.replaying());
  EXPECT_TRUE(input.key_at_hand());
  EXPECT_EQ(input.take(), plain('a'));
  EXPECT_EQ(input.take(), plain('b'));
  EXPECT_EQ(input.take(), Key{keys::kEnter});
  EXPECT_FALSE(input.replaying());
  EXPECT_FALSE(input.key_at_hand());
  EXPECT_EQ(input.take(), plain('c'));
  EXPECT_EQ(input.take(), std::nullopt);
  EXPECT_FALSE(input.ended());
  EXPECT_EQ(page.written, "ab~c");
  EXPECT_EQ(page.keys, 4);
}

TEST(PageInput, AKeyFoundAtACheckCarriesItsNumberAndIsReplayedAtTheSameCheck) {
  Page live;
  PageInput recording = live.input("");
  EXPECT_FALSE(recording.check());
  EXPECT_FALSE(recording.check());
  live.typed = {plain('k'), plain('m')};
  EXPECT_TRUE(recording.check());
  EXPECT_TRUE(recording.check());  // still the same key, not yet taken
  EXPECT_EQ(recording.take(), plain('k'));
  EXPECT_TRUE(recording.check());
  EXPECT_EQ(recording.take(), plain('m'));
  // Counted from the check that found the key before.
  EXPECT_EQ(live.written, "(3)k(2)m");

  Page replay;
  replay.typed = {plain('z')};  // typed during the replay: after it
  PageInput replaying = replay.input(live.written);
  EXPECT_FALSE(replaying.key_at_hand());
  EXPECT_FALSE(replaying.check());
  EXPECT_FALSE(replaying.check());
  EXPECT_TRUE(replaying.check());
  EXPECT_TRUE(replaying.key_at_hand());
  EXPECT_TRUE(replaying.check());
  EXPECT_EQ(replaying.take(), plain('k'));
  EXPECT_TRUE(replaying.check());
  EXPECT_EQ(replaying.take(), plain('m'));
  EXPECT_FALSE(replaying.replaying());
  EXPECT_EQ(replaying.take(), plain('z'));
  EXPECT_EQ(replay.written, "(3)k(2)mz");
}

TEST(PageInput, ClockReadingsAreReplayedThenTheSystemsAreRead) {
  Page page;
  PageInput input = page.input("$100;=+a");
  EXPECT_EQ(input.clock(999), 100u);
  EXPECT_EQ(input.clock(999), 100u);
  EXPECT_EQ(input.clock(999), 101u);
  EXPECT_EQ(input.take(), plain('a'));
  EXPECT_EQ(input.clock(555), 555u);
  EXPECT_EQ(input.clock(556), 556u);
  EXPECT_EQ(page.written, "$100;=+a$555;+");
}

// The input ends where the link no longer fits the run, and the written
// text says so, so that a link to that run ends the same way.
TEST(PageInput, WhereTheLinkNoLongerFitsTheInputEnds) {
  struct Case {
    const char* link;
    std::string reads;  // k: a key wait, c: a check, t: the clock
    std::string taken;  // what the key waits got, . for none
    std::string written;
  };
  // clang-format off
  const Case cases[] = {
      {"(2)y", "kk", "..", "/"},            // a key wait where the key came at a check
      {"a", "tk", ".", "/"},                // the clock where a key came
      {"$5;a", "k", ".", "/"},              // a key wait where the clock was read
      {"ab/", "kkkc", "ab.", "ab/"},        // the link's own end
      {"ab%x", "kkk", "ab.", "ab/"},        // no longer well formed
      {"(1)x/", "ckk", "x.", "(1)x/"},      // a key found at a check is the run's
      {"/", "k", ".", "/"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Page page;
    page.typed = {plain('q')};  // never read once the input has ended
    PageInput input = page.input(c.link);
    std::string taken;
    for (char read : c.reads) {
      if (read == 'k') {
        const auto key = input.take();
        taken += key ? static_cast<char>(key->code) : '.';
      } else if (read == 'c') {
        EXPECT_TRUE(input.check() || !input.ended());
      } else {
        input.clock(7);
      }
    }
    EXPECT_TRUE(input.ended());
    EXPECT_TRUE(input.check());
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(page.written, c.written);
    EXPECT_EQ(page.typed.size(), 1u);
  }
}

}  // namespace
}  // namespace symulacje
