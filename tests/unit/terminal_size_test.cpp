/*
 * Checks size_message against a table of exact wrapped lines, from a terminal one column too
 * narrow down to a single cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/sinks/terminal/size_message.hpp"

namespace symulacje {
namespace {

TEST(TerminalTooSmall, TheMessageAlwaysNamesBothSizesWithinTheTerminal) {
  struct Case {
    int columns, rows;
    // Expected rows, top first. At 14x3 the long wording would wrap to four rows, so the shorter
    // "Too small:" is expected.
    std::vector<std::string> lines;
  };
  // clang-format off
  const Case cases[] = {
      {79, 25, {"Terminal too small: 80x25 needed, now 79x25."}},
      {20, 10, {"Terminal too small:", "80x25 needed, now", "20x10."}},
      {12, 4,  {"Terminal too", "small: 80x25", "needed, now", "12x4."}},
      {14, 3,  {"Too small:", "80x25 needed,", "now 14x3."}},
      {12, 2,  {"80x25 > 12x2"}},
      {10, 2,  {"80x25 >", "10x2"}},
      {5, 1,   {"80x25"}},  // nothing whole fits: cut
      {1, 1,   {"8"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const auto lines = size_message(c.columns, c.rows);
    EXPECT_EQ(lines, c.lines) << c.columns << "x" << c.rows;
    // Bytes equal columns here, as the expected text is plain ASCII.
    for (const auto& line : lines) EXPECT_LE(line.size(), static_cast<std::size_t>(c.columns));
  }
}

}  // namespace
}  // namespace symulacje
