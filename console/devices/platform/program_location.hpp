// Where the running program is, so that it finds what sits beside it.
#pragma once

#include <string>

namespace symulacje {

// The directory of the running executable; empty if it cannot be told.
std::string running_program_directory();

}  // namespace symulacje
