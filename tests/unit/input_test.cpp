/*
 * Feeds scripted keys to a line editor and checks what the scanners on top of it store, echo and
 * leave unread. The number parsers are first tested on plain strings, without a keyboard. After
 * that a Keyboard queues keys, LineInput pulls them through a callback, and successive scans on
 * the same LineInput share its pending text, so the order of the reads in a test matters. The
 * closing table runs scan_format over typed targets and compares the count, the stored values and
 * the leftover text.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "core/line_input.hpp"
#include "core/scan.hpp"

namespace symulacje {
namespace {

// A keyboard that types a script and records the echo.
struct Keyboard {
  std::deque<Key> keys;
  std::string echo;
  // Counts requests for a key, including those that find the queue empty, so a test can prove that
  // a scan was answered from pending text.
  int reads = 0;
  // Both callbacks capture this, so a Keyboard has to stay where it was built. An empty queue
  // answers nullopt, which stands for the end of input.
  LineInput input{[this]() -> std::optional<Key> {
                    ++reads;
                    if (keys.empty()) return std::nullopt;
                    Key k = keys.front();
                    keys.pop_front();
                    return k;
                  },
                  [this](std::string_view e) { echo += e; }};

  explicit Keyboard(std::string_view typed) {
    // The cast keeps codes above 127 positive where char is signed. The false marks a plain key;
    // an extended one such as F1 has to be pushed by hand with true.
    for (char c : typed) keys.push_back(Key{c == '\n' ? keys::kEnter : static_cast<std::uint8_t>(c), false});
  }
};

TEST(IntegerPrefix, KeepsTheLow16BitsOfTheWholeNumber) {
  struct Case {
    std::string text;
    std::size_t used;
    std::int16_t value;
  };
  // The digits are consumed however long the number is, and the value is taken modulo 65536 as a
  // signed number: 65596 gives 60, and the 30-digit number ends in the bits 0x0AD2, which is 2770.
  // A sign counts only when a digit follows it directly, so "- 5" uses nothing.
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

// The longest valid prefix wins: "2e+" uses only the 2 because its exponent has no digits, and
// "0x10" stops after the 0. One hundredth is divided in Real, since a double literal could differ
// from it if Real is wider.
TEST(RealPrefix, DecimalNumbersWithSignFractionAndExponent) {
  struct Case {
    std::string text;
    std::size_t used;
    Real value;
  };
  // clang-format off
  const Case cases[] = {
      {"100", 3, 100}, {"-2.5", 4, -2.5}, {".5x", 2, 0.5}, {"5.", 2, 5}, {"1e3", 3, 1000}, {"1E-2", 4, Real(1) / 100},
      {"2e", 1, 2},    {"2e+", 1, 2},     {"-.", 0, 0},    {"e5", 0, 0}, {"0x10", 1, 0},  {"inf", 0, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    Real v = 0;
    EXPECT_EQ(real_prefix(c.text, v), c.used) << c.text;
    // With no characters used there is no number, so the value is left unchecked.
    if (c.used) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(RealSaturation, BeyondTheRangeStoresTheLargestMagnitude) {
  EXPECT_EQ(to_float_saturated(1e39), FLT_MAX);
  EXPECT_EQ(to_float_saturated(-1e300), -FLT_MAX);
  // This literal lies just above FLT_MAX, so even a small excess must come out as the limit and
  // not as infinity.
  EXPECT_EQ(to_float_saturated(3.4028235e38), FLT_MAX);
  EXPECT_EQ(to_float_saturated(24.25), 24.25f);
  EXPECT_EQ(to_double_saturated(Real(DBL_MAX) * 2), DBL_MAX);
  EXPECT_EQ(to_double_saturated(-Real(DBL_MAX) * 2), -DBL_MAX);
}

// The backspace removes the 2, leaving 13 once the 3 is typed. Its echo steps back, writes a blank
// over the digit and steps back again.
TEST(LineInput, EchoesEditsAndEndsTheLineWithEnter) {
  Keyboard k("12\b3\n");
  const auto r = scan_int16(k.input);
  EXPECT_EQ(r.status, ScanStatus::Stored);
  EXPECT_EQ(r.value, 13);
  EXPECT_EQ(k.echo, "12\b \b3\n");
}

// The two leading backspaces echo nothing. Escape then wipes the 7 with a single erase sequence,
// so only the 9 is left to read.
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
  // Taken after the first scan, which has already fetched the line up to Enter; the next two scans
  // must not ask for another key.
  const int reads = k.reads;
  EXPECT_EQ(scan_int16(k.input).value, -2);
  EXPECT_EQ(scan_int16(k.input).value, 3);
  EXPECT_EQ(k.reads, reads);
}

// Lines that are empty or hold only blanks are skipped as white space while looking for a number,
// though they are still echoed.
TEST(LineInput, EnterAloneIsNoReply) {
  Keyboard k("\n\n  \n42\n");
  EXPECT_EQ(scan_int16(k.input).value, 42);
  EXPECT_EQ(k.echo, "\n\n  \n42\n");
}

// A failed match consumes nothing, so repeating the same integer read fails again. Progress needs
// a different read: here scan_word removes "abc" and the 5 becomes reachable.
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
  // The filler leaves no zero byte in the array, so the terminator must come from scan_word.
  // Twenty bytes hold A to S and that terminator; T to Z are dropped, or the next integer read
  // would meet them.
  std::fill(std::begin(name), std::end(name), '#');
  EXPECT_EQ(scan_word(k.input, name, sizeof name), ScanStatus::Stored);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(scan_int16(k.input).value, 12);
}

TEST(LineInput, ALineStopsGrowingAtItsLimitAndControlBytesAreNotText) {
  std::string typed(300, '9');
  typed.insert(5, "\x01\x02");
  Keyboard k(typed + "\n");
  // Fetches the line without consuming it, so rest can show all that the editor accepted.
  k.input.peek();
  EXPECT_EQ(k.input.rest().size(), 127u + 1);  // the old editor's 127 characters, and the Enter
  EXPECT_EQ(k.input.rest().find('\x01'), std::string::npos);
}

// The targets of one formatted read, named by letters: 'i' a 16-bit int,
// 'f' a float, 'd' a double, 's' a word of at most 7 bytes. Each starts as
// a value no read stores, shown as "-" when left so.
struct ScanTargets {
  std::vector<char> letters;
  std::int16_t ints[4] = {-999, -999, -999, -999};
  float floats[4] = {-999, -999, -999, -999};
  double doubles[4] = {-999, -999, -999, -999};
  char words[4][8] = {"-", "-", "-", "-"};
  std::vector<ScanArg> args;

  // The index follows the position in kinds, not a count per type: "si" uses words[0] and ints[1].
  // At most four letters fit the arrays. The arguments point into this object, so it must not be
  // copied or moved while they are in use.
  explicit ScanTargets(std::string_view kinds) {
    int n = 0;
    for (char k : kinds) {
      letters.push_back(k);
      if (k == 'i') args.emplace_back(&ints[n]);
      if (k == 'f') args.emplace_back(&floats[n]);
      if (k == 'd') args.emplace_back(&doubles[n]);
      if (k == 's') args.emplace_back(words[n]);
      ++n;
    }
  }

  // The number -999 means untouched, so no case may expect it as a stored value. Words need no
  // such test because they start out as "-".
  std::string shown() const {
    std::ostringstream out;
    for (std::size_t n = 0; n < letters.size(); ++n) {
      if (n > 0) out << ' ';
      switch (letters[n]) {
        case 'i': ints[n] == -999 ? out << '-' : out << ints[n]; break;
        case 'f': floats[n] == -999 ? out << '-' : out << floats[n]; break;
        case 'd': doubles[n] == -999 ? out << '-' : out << doubles[n]; break;
        case 's': out << words[n]; break;
      }
    }
    return out.str();
  }
};

// The result counts stored values, or is -1 when the input ends before the first one. A literal
// does not skip blanks: "%d,%d" on "1 ,2" stops with " ,2" left, while a blank in the format does.
// A conversion that doesn't suit its target's type, or has no target, stops the read. The 65535
// read by u shows as -1 in a 16-bit target.
TEST(ScanFormat, LiteralsConversionsAndWhereAReadStops) {
  struct Case {
    const char* format;
    const char* targets;
    const char* typed;  // "\n" is Enter; no Enter at the end means the input ends there
    int result;
    const char* stored;
    const char* left;  // what the next read finds
  };
  // clang-format off
  const Case cases[] = {
      {"%d",       "i",  "42\n",       1,  "42",      "\n"},
      {"%i %u",    "ii", "-7 65535\n", 2,  "-7 -1",   "\n"},
      {"%hd%ld",   "ii", "3 4\n",      2,  "3 4",     "\n"},
      {"%d,%d",    "ii", "1,2\n",      2,  "1 2",     "\n"},
      {"%d,%d",    "ii", "1;2\n",      1,  "1 -",     ";2\n"},
      {"%d,%d",    "ii", "1 ,2\n",     1,  "1 -",     " ,2\n"},
      {"%d ,%d",   "ii", "1   ,2\n",   2,  "1 2",     "\n"},
      {"x%d",      "i",  "x5\n",       1,  "5",       "\n"},
      {"x%d",      "i",  "y5\n",       0,  "-",       "y5\n"},
      {"%d%%",     "i",  "50 %!\n",    1,  "50",      "!\n"},
      {"%d%%",     "i",  "50 !\n",     1,  "50",      "!\n"},
      {"%f",       "f",  "2.5\n",      1,  "2.5",     "\n"},
      {"%e %g",    "ff", "1e2 -0.25\n",2,  "100 -0.25", "\n"},
      {"%lf",      "d",  "0.1\n",      1,  "0.1",     "\n"},
      {"%le%lg",   "dd", "3 4\n",      2,  "3 4",     "\n"},
      {"%f",       "d",  "2.5\n",      0,  "-",       "2.5\n"},
      {"%lf",      "f",  "2.5\n",      0,  "-",       "2.5\n"},
      {"%d",       "f",  "2\n",        0,  "-",       "2\n"},
      {"%s",       "i",  "abc\n",      0,  "-",       "abc\n"},
      {"%s %d",    "si", "abc 7\n",    2,  "abc 7",   "\n"},
      {"%d %d",    "ii", "5 x\n",      1,  "5 -",     "x\n"},
      {"%d %d",    "i",  "5 6\n",      1,  "5",       "6\n"},
      {"%q",       "i",  "5\n",        0,  "-",       "5\n"},
      {"%d",       "i",  "",            -1, "-",       ""},
      {"x%d",      "i",  "",            -1, "-",       ""},
      {"%d %d",    "ii", "5",           1,  "5 -",     ""},
      {"%d,%d",    "ii", "5",           1,  "5 -",     ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    Keyboard k(c.typed);
    ScanTargets t(c.targets);
    EXPECT_EQ(scan_format(k.input, c.format, t.args.data(), t.args.size()), c.result) << c.format << " " << c.typed;
    EXPECT_EQ(t.shown(), c.stored) << c.format << " " << c.typed;
    // A format may stop before anything has been fetched; peek brings in the line so that rest has
    // something to show.
    k.input.peek();
    EXPECT_EQ(std::string(k.input.rest()), c.left) << c.format << " " << c.typed;
  }
}

}  // namespace
}  // namespace symulacje
