// Text snapshots read back: NNN.txt (25 lines of 80 UTF-8 characters) and
// NNN.attr (25 lines of 160 hexadecimal digits) into the cells they show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devices/picture/text_picture.hpp"

namespace symulacje::testing {

// The cells, or nullopt with the reason in `error` when either file is not
// a snapshot. A character stands for the first code page 852 byte that
// shows it (a blank for 0x00, 0x20 and 0xFF alike, which look the same).
std::optional<TextCells> parse_text_snapshot(std::string_view text, std::string_view attributes, std::string& error);

}  // namespace symulacje::testing
