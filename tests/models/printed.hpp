// C's own printf, the oracle for the programs' formatted output.
#pragma once

#include <string>

namespace symulacje::models {

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace symulacje::models
