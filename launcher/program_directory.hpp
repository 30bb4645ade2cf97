// Where the symulacje command finds the eight programs and the menu.
#pragma once

#include <string>

namespace symulacje {

// The menu's file name.
inline constexpr const char* kMenuProgram = "symulacje-menu";

// The installed programs' directory (its place relative to the command's
// is fixed when building) when the menu is there, else the command's own
// directory, as in a build tree.
std::string programs_directory();

}  // namespace symulacje
