/*
 * Words the notice for a terminal smaller than the screen, trying three texts from longest to
 * shortest and taking the first whose wrapped lines fit the rows.
 */
#include "devices/sinks/terminal/size_message.hpp"

#include <algorithm>
#include <sstream>

#include "devices/sinks/terminal/terminal_frame.hpp"

namespace symulacje {
namespace {

// The words of `text` in lines of at most `width`; nothing when a word is
// longer than that.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (word.size() > width) return {};
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width)
      lines.back() += " " + word;
    else
      lines.push_back(word);
  }
  return lines;
}

}  // namespace

std::vector<std::string> size_message(int columns, int rows) {
  const std::string needed = std::to_string(TerminalFrame::kColumns) + "x" + std::to_string(TerminalFrame::kRows);
  const std::string now = std::to_string(columns) + "x" + std::to_string(rows);
  const std::string forms[] = {"Terminal too small: " + needed + " needed, now " + now + ".",
                               "Too small: " + needed + " needed, now " + now + ".", needed + " > " + now};
  // At least 1, since a negative count would turn into a huge unsigned width.
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  // At 40 columns by 10 rows the first text has 44 characters, so it wraps into two lines, the
  // second being "40x10.".
  for (const std::string& form : forms) {
    const auto lines = wrap(form, width);
    if (!lines.empty() && lines.size() <= static_cast<std::size_t>(std::max(rows, 1))) return lines;
  }
  // At 5 columns by 1 row none of the texts fits, so "80x25>5x1" is cut to "80x25".
  return {(needed + ">" + now).substr(0, width)};
}

}  // namespace symulacje
