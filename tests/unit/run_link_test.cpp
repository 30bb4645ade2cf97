// The text of a link to a run: the keys and clock readings of the run,
// written short, read back exactly, and read as far as it is well formed.
#include "devices/sources/run_link.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace symulacje {
namespace {

// A check other than 0 is written in parentheses before the key, as in (3)x; with 0 nothing is
// written for it.
LinkEvent key(std::uint8_t code, int check = 0) { return LinkEvent{LinkEvent::Kind::Key, Key{code, false}, check, 0}; }
LinkEvent scan(std::uint8_t code) { return LinkEvent{LinkEvent::Kind::Key, Key{code, true}, 0, 0}; }
LinkEvent reading(std::uint32_t seconds) { return LinkEvent{LinkEvent::Kind::Clock, {}, 0, seconds}; }

// Letters, digits, - and . stand for themselves, Enter is ~ and a space is _. Other codes take *
// and two hex digits, extended keys ! and two hex digits.
TEST(RunLink, EachEventIsWrittenShortAndReadBack) {
  struct Case {
    LinkEvent event;
    // The clock reading before this event, if there was one. An equal reading is then written =,
    // one second more is +, and anything else, an earlier time included, is written in full.
    std::optional<std::uint32_t> previous;
    std::string text;
  };
  // clang-format off
  const Case cases[] = {
      {key('a'), {}, "a"}, {key('Z'), {}, "Z"}, {key('7'), {}, "7"}, {key('-'), {}, "-"}, {key('.'), {}, "."},
      {key(13), {}, "~"}, {key(' '), {}, "_"}, {key(8), {}, "*08"}, {key(27), {}, "*1B"},
      {key(0x88), {}, "*88"},  // ł
      {key(10), {}, "*0A"}, {key(0), {}, "*00"}, {key(0xFF), {}, "*FF"},
      // The link's own signs, as keys.
      {key('~'), {}, "*7E"}, {key('_'), {}, "*5F"}, {key('('), {}, "*28"}, {key('$'), {}, "*24"},
      {key('='), {}, "*3D"}, {key('+'), {}, "*2B"}, {key('/'), {}, "*2F"}, {key('*'), {}, "*2A"},
      {scan(59), {}, "!3B"}, {scan(72), {}, "!48"},
      {key('x', 1), {}, "(1)x"}, {key(13, 265), {}, "(265)~"},
      {reading(1700000000), {}, "$1700000000;"}, {reading(5), 5, "="}, {reading(6), 5, "+"},
      {reading(7), 5, "$7;"}, {reading(4), 5, "$4;"}, {reading(0), 0xFFFFFFFFu, "$0;"},
      {reading(0xFFFFFFFFu), {}, "$4294967295;"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(link_text(c.event, c.previous), c.text);
    // After the reading before it, where it has one.
    std::string text;
    // Without this, = and + would have nothing to count from and the text would not be well
    // formed.
    if (c.previous) text = link_text(reading(*c.previous), {});
    text += c.text;
    const ReadLink read = read_link(text);
    EXPECT_FALSE(read.input_ends);
    ASSERT_FALSE(read.events.empty());
    // The list may begin with the reading put in front, so the event under test is the last one.
    EXPECT_EQ(read.events.back(), c.event);
  }
}

TEST(RunLink, AWholeRunReadsBackAsWritten) {
  // clang-format off
  const std::vector<LinkEvent> run = {key('A'), key(13), key('1'), key('0'), key(13), reading(1700000000),
                                      reading(1700000000), reading(1700000001), key(0xA5), key(8), scan(59),
                                      key('x', 3), reading(3), key(' ')};
  // clang-format on
  std::string text;
  std::optional<std::uint32_t> previous;
  for (const LinkEvent& e : run) {
    text += link_text(e, previous);
    // Only clock readings move the reference, so keys typed between two readings do not change how
    // the second is written.
    if (e.kind == LinkEvent::Kind::Clock) previous = e.seconds;
  }
  // The second reading equals the first and gives =, the third is one more and gives +. The last,
  // 3, is lower than the one before it and is written out as $3;.
  EXPECT_EQ(text, "A~10~$1700000000;=+*A5*08!3B(3)x$3;_");
  const ReadLink read = read_link(text);
  EXPECT_EQ(read.events, run);
  EXPECT_FALSE(read.input_ends);
}

// An empty text is well formed and leaves the input open, while a / ends it even when nothing
// precedes it. Whatever follows the first fault is dropped, and the events before it are kept.
// Readings must fit 32 bits: 4294967296 is refused, and so is a + after 4294967295.
TEST(RunLink, ATextThatIsNoLongerWellFormedIsReadUpToThereAndTheInputEnds) {
  struct Case {
    std::string text;
    std::vector<LinkEvent> events;
    bool input_ends;
  };
  // clang-format off
  const Case cases[] = {
      {"", {}, false},
      {"ab/", {key('a'), key('b')}, true},
      {"ab/cd", {key('a'), key('b')}, true},
      {"/", {}, true},
      {"ab%41", {key('a'), key('b')}, true},
      {"a*4", {key('a')}, true},
      {"a*G1", {key('a')}, true},
      {"!", {}, true},
      {"(0)x", {}, true},
      {"(3x", {}, true},
      {"(3)", {}, true},
      {"()x", {}, true},
      {"=", {}, true},                      // no reading before it
      {"$;", {}, true},
      {"$12", {}, true},
      {"$4294967296;", {}, true},
      {"$4294967295;+", {reading(0xFFFFFFFFu)}, true},
      {"a b", {key('a')}, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReadLink read = read_link(c.text);
    EXPECT_EQ(read.events, c.events);
    EXPECT_EQ(read.input_ends, c.input_ends);
  }
}

}  // namespace
}  // namespace symulacje
