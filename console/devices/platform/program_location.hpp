// Where the running program is, so that it finds what sits beside it.
#pragma once

#include <string>

namespace symulacje {

// The directory of the running executable; empty if it cannot be told.
std::string running_program_directory();
// The file name of the running executable (whatever name it was started
// by); empty if it cannot be told.
std::string running_program_name();

}  // namespace symulacje
