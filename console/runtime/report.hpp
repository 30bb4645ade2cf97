// The layer's messages to the user: one line each on standard error, after
// the program's name.
#pragma once

#include <string_view>

namespace symulacje {

void report(std::string_view line);

}  // namespace symulacje
