#include <gtest/gtest.h>

#include <string>

#include "support/program_run.hpp"

namespace {

using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using symulacje::testing::trimmed;

struct Case {
  const char* input;  // the reply, without its Enter; nullptr: the input ends at once
  const char* message;
};

// Runs one reply and checks the whole transcript and the screen at the key
// wait: prompt, echoed reply, the message with no line break after it.
void check(const char* program, const std::string& prompt, const Case& c) {
  SCOPED_TRACE(c.input == nullptr ? std::string("end of input") : std::string("reply ") + c.input);
  const RunResult r = run_program(program, c.input == nullptr ? "" : std::string(c.input) + "\n\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(r.timed_out);
  if (c.input == nullptr) {
    EXPECT_EQ(r.out, prompt + c.message);
  } else {
    EXPECT_EQ(r.out, prompt + c.input + "\n" + c.message);
  }
  ASSERT_EQ(r.snapshot_count(), 2);  // the key wait and the exit
  const auto rows = r.rows(1);
  if (c.input == nullptr) {
    EXPECT_EQ(trimmed(rows[0]), prompt + c.message);
    EXPECT_EQ(trimmed(rows[1]), "");
  } else {
    EXPECT_EQ(trimmed(rows[0]), prompt + c.input);
    EXPECT_EQ(trimmed(rows[1]), c.message);
    EXPECT_EQ(trimmed(rows[2]), "");
  }
}

// Standard output is UTF-8: "ę" is C4 99, "ł" C5 82, "ś" C5 9B, "ź" C5 BA.
const char* const kNdst =
    "Otrzyma\xC5\x82"
    "e\xC5\x9B ndst";
const char* const kNone = "Nie ma takiej oceny";

TEST(Stopnie, EachReplyNamesItsGrade) {
  // clang-format off
  const Case cases[] = {
      {"2", kNdst},
      {"3", "Otrzyma\xC5\x82" "e\xC5\x9B dost"},
      {"4", "Otrzyma\xC5\x82" "e\xC5\x9B db"},
      {"5", "Otrzyma\xC5\x82" "e\xC5\x9B bdb"},
      {"1", kNone},
      {"6", kNone},
      {"0", kNone},
      {"-3", kNone},
      {"32767", kNone},
      {"-32768", kNone},
      // Only the low 16 bits of the number are kept.
      {"65538", kNdst},
      {"-65534", kNdst},
      {"131077", "Otrzyma\xC5\x82" "e\xC5\x9B bdb"},
      {"  4x", "Otrzyma\xC5\x82" "e\xC5\x9B db"},
      {"abc", kNone},
      {nullptr, kNone},
  };
  // clang-format on
  for (const auto& c : cases) check("stopnie", "Podaj ocen\xC4\x99", c);
}

TEST(Staz, UnderSixtyGoesToWork) {
  const char* const work = "Id\xC5\xBA do pracy";
  const char* const retire = "Za 5 lat emerytura";
  const Case cases[] = {
      {"59", work},
      {"60", retire},
      {"61", retire},
      {"0", work},
      {"-1", work},
      {"-32768", work},
      {"32767", retire},
      // Only the low 16 bits: 65596 is 60, 40000 is -25536.
      {"65596", retire},
      {"40000", work},
      {"x", work},
      {nullptr, work},
  };
  for (const auto& c : cases) check("staz", "Podaj wiek", c);
}

}  // namespace
