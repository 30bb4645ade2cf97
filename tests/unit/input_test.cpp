#include <gtest/gtest.h>

#include <cfloat>
#include <deque>
#include <string>

#include "core/line_input.hpp"
#include "core/scan.hpp"

namespace symulacje {
namespace {

// A keyboard that types a script and records the echo.
struct Keyboard {
  std::deque<Key> keys;
  std::string echo;
  int reads = 0;
  LineInput input{[this]() -> std::optional<Key> {
                    ++reads;
                    if (keys.empty()) return std::nullopt;
                    Key k = keys.front();
                    keys.pop_front();
                    return k;
                  },
                  [this](std::string_view e) { echo += e; }};

  explicit Keyboard(std::string_view typed) {
    for (char c : typed) keys.push_back(Key{c == '\n' ? keys::kEnter : static_cast<std::uint8_t>(c), false});
  }
};

TEST(IntegerPrefix, KeepsTheLow16BitsOfTheWholeNumber) {
  struct Case {
    std::string text;
    std::size_t used;
    std::int16_t value;
  };
  const Case cases[] = {
      {"65538", 5, 2},
      {"-32769", 6, 32767},
      {"65596", 5, 60},
      {"40000", 5, -25536},
      {"123456789012345678901234567890", 30, 2770},
      {"-123456789012345678901234567890", 31, -2770},
      {"+15 rest", 3, 15},
      {"007x", 3, 7},
      {"-", 0, 0},
      {"+", 0, 0},
      {"- 5", 0, 0},
      {"abc", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    std::int16_t v = 0;
    EXPECT_EQ(integer_prefix(c.text, v), c.used) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(RealPrefix, DecimalNumbersWithSignFractionAndExponent) {
  struct Case {
    std::string text;
    std::size_t used;
    long double value;
  };
  // clang-format off
  const Case cases[] = {
      {"100", 3, 100}, {"-2.5", 4, -2.5}, {".5x", 2, 0.5}, {"5.", 2, 5}, {"1e3", 3, 1000}, {"1E-2", 4, 0.01L},
      {"2e", 1, 2},    {"2e+", 1, 2},     {"-.", 0, 0},    {"e5", 0, 0}, {"0x10", 1, 0},  {"inf", 0, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    long double v = 0;
    EXPECT_EQ(real_prefix(c.text, v), c.used) << c.text;
    if (c.used) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(RealSaturation, BeyondTheRangeStoresTheLargestMagnitude) {
  EXPECT_EQ(to_float_saturated(1e39L), FLT_MAX);
  EXPECT_EQ(to_float_saturated(-1e300L), -FLT_MAX);
  EXPECT_EQ(to_float_saturated(3.4028235e38L), FLT_MAX);
  EXPECT_EQ(to_float_saturated(24.25L), 24.25f);
  EXPECT_EQ(to_double_saturated(1e4000L), DBL_MAX);
}

TEST(LineInput, EchoesEditsAndEndsTheLineWithEnter) {
  Keyboard k("12\b3\n");
  const auto r = scan_int16(k.input);
  EXPECT_EQ(r.status, ScanStatus::Stored);
  EXPECT_EQ(r.value, 13);
  EXPECT_EQ(k.echo, "12\b \b3\n");
}

TEST(LineInput, BackspaceOnAnEmptyLineAndEscapeEraseNothingElse) {
  Keyboard k("\b\b7");
  k.keys.push_back(Key{keys::kEscape, false});
  k.keys.push_back(Key{'9', false});
  k.keys.push_back(Key{59, true});  // F1 is no text
  k.keys.push_back(Key{keys::kEnter, false});
  const auto r = scan_int16(k.input);
  EXPECT_EQ(r.value, 9);
  EXPECT_EQ(k.echo, "7\b \b9\n");
}

TEST(LineInput, SeveralNumbersOnOneLineAnswerSeveralReadsWithoutWaiting) {
  Keyboard k("1 -2   3\n");
  EXPECT_EQ(scan_int16(k.input).value, 1);
  const int reads = k.reads;
  EXPECT_EQ(scan_int16(k.input).value, -2);
  EXPECT_EQ(scan_int16(k.input).value, 3);
  EXPECT_EQ(k.reads, reads);
}

TEST(LineInput, EnterAloneIsNoReply) {
  Keyboard k("\n\n  \n42\n");
  EXPECT_EQ(scan_int16(k.input).value, 42);
  EXPECT_EQ(k.echo, "\n\n  \n42\n");
}

TEST(LineInput, AReadThatMeetsNoNumberLeavesTheCharactersForTheNext) {
  Keyboard k("abc 5\n");
  EXPECT_EQ(scan_int16(k.input).status, ScanStatus::NoMatch);
  EXPECT_EQ(scan_int16(k.input).status, ScanStatus::NoMatch);
  EXPECT_EQ(k.input.rest(), "abc 5\n");
  char word[8];
  EXPECT_EQ(scan_word(k.input, word, sizeof word), ScanStatus::Stored);
  EXPECT_STREQ(word, "abc");
  EXPECT_EQ(scan_int16(k.input).value, 5);
}

TEST(LineInput, ALoneSignIsNoNumberAndStaysUnread) {
  Keyboard k("-\n");
  EXPECT_EQ(scan_int16(k.input).status, ScanStatus::NoMatch);
  EXPECT_EQ(k.input.rest(), "-\n");
}

TEST(LineInput, EndOfInputIsReportedOnceThePendingTextIsUsed) {
  Keyboard k("7");  // no Enter before the end
  EXPECT_EQ(scan_int16(k.input).value, 7);
  EXPECT_EQ(scan_int16(k.input).status, ScanStatus::End);
  EXPECT_EQ(scan_real(k.input).status, ScanStatus::End);
  char word[4] = "old";
  EXPECT_EQ(scan_word(k.input, word, sizeof word), ScanStatus::End);
  EXPECT_STREQ(word, "old");  // a read that meets the end stores nothing
}

TEST(LineInput, AWordNeverWritesPastItsArrayAndTheRestOfItIsConsumed) {
  Keyboard k("ABCDEFGHIJKLMNOPQRSTUVWXYZ 12\n");
  char name[20];
  std::fill(std::begin(name), std::end(name), '#');
  EXPECT_EQ(scan_word(k.input, name, sizeof name), ScanStatus::Stored);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(scan_int16(k.input).value, 12);
}

TEST(LineInput, ALineStopsGrowingAtItsLimitAndControlBytesAreNotText) {
  std::string typed(300, '9');
  typed.insert(5, "\x01\x02");
  Keyboard k(typed + "\n");
  k.input.peek();
  EXPECT_EQ(k.input.rest().size(), LineInput::kMaxLine + 1);  // with the Enter
  EXPECT_EQ(k.input.rest().find('\x01'), std::string::npos);
}

}  // namespace
}  // namespace symulacje
