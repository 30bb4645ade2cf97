// The layer's messages to the user: one line each on standard error, after
// the program's name.
#pragma once

#include <string>
#include <string_view>

#include "core/printable.hpp"

namespace symulacje {

// The name messages start with: the one the program was started by
// (argv[0]'s last part), or its own file name when it was started without
// one.
std::string_view program_name();

// Writes "NAME: LINE\n", both escaped, needing no memory of its own: it
// also tells a run that has run out of it.
void report(std::string_view line);

}  // namespace symulacje
