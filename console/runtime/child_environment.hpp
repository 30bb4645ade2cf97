// The environment another program run from this one gets.
#pragma once

#include <string>
#include <vector>

namespace symulacje {

// This process's environment, but for the snapshot directory, which
// belongs to this run: the other program gets none, rather than one that
// this run is writing in.
std::vector<std::string> child_environment();

}  // namespace symulacje
