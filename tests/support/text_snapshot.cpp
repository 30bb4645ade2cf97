/*
 * Turns the two files of a text snapshot back into screen cells. Both are first cut into exactly
 * 25 lines; then each row is walked column by column, taking one UTF-8 character from the text and
 * two hexadecimal digits from the attributes. The first mismatch stops the parse with a reason in
 * `error`, so a caller gets either a full screen or none.
 */
#include "support/text_snapshot.hpp"

#include <array>

#include "core/cp852.hpp"

namespace symulacje::testing {
namespace {

// The lines of a file, each ended by "\n"; nullopt unless there are 25.
std::optional<std::array<std::string_view, TextScreen::kRows>> lines(std::string_view file) {
  std::array<std::string_view, TextScreen::kRows> out;
  for (auto& line : out) {
    const auto end = file.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    line = file.substr(0, end);
    file.remove_prefix(end + 1);
  }
  // Bytes after the 25th line feed, even an unfinished line, make the file invalid.
  if (!file.empty()) return std::nullopt;
  return out;
}

// Takes lower-case digits only; "A" to "F" give -1 like any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<TextCells> parse_text_snapshot(std::string_view text, std::string_view attributes, std::string& error) {
  const auto text_lines = lines(text);
  const auto attribute_lines = lines(attributes);
  if (!text_lines || !attribute_lines) {
    error = "a snapshot has 25 lines, each ended by a line feed";
    return std::nullopt;
  }
  TextCells cells;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    std::string_view line = (*text_lines)[static_cast<std::size_t>(row)];
    const std::string_view hex = (*attribute_lines)[static_cast<std::size_t>(row)];
    // Checked before the loop below, which indexes up to digit 159 without looking at the length.
    if (hex.size() != 2 * TextScreen::kColumns) {
      error = "attribute line " + std::to_string(row + 1) + " is not 160 digits";
      return std::nullopt;
    }
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const Utf8Step step = decode_utf8(line);
      std::optional<std::uint8_t> byte;
      // Goes up from 0 and stops at the first match, so of several bytes with one glyph the lowest
      // wins. A character that cannot be decoded skips the search and is reported below.
      for (int b = 0; b < 256 && step.used > 0 && step.valid && !byte; ++b)
        if (cp852_glyph(static_cast<std::uint8_t>(b)) == step.code_point) byte = static_cast<std::uint8_t>(b);
      const int high = hex_digit(hex[static_cast<std::size_t>(2 * column)]);
      const int low = hex_digit(hex[static_cast<std::size_t>(2 * column + 1)]);
      if (!byte || high < 0 || low < 0) {
        error = "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
                " holds no character or attribute of the screen";
        return std::nullopt;
      }
      line.remove_prefix(step.used);
      // Cells lie row by row: row 2, column 5 is cell 165. The digits "1f" give 1 * 16 + 15 = 31.
      cells[static_cast<std::size_t>(row * TextScreen::kColumns + column)] =
          Cell{*byte, static_cast<std::uint8_t>(high * 16 + low)};
    }
    if (!line.empty()) {
      error = "text line " + std::to_string(row + 1) + " is longer than 80 characters";
      return std::nullopt;
    }
  }
  return cells;
}

}  // namespace symulacje::testing
