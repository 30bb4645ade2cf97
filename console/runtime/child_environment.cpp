/*
 * Copies the environment entry by entry; matching up to the equals sign keeps variables whose
 * longer names merely begin alike.
 */
#include "runtime/child_environment.hpp"

#include <unistd.h>

#include <string_view>

namespace symulacje {

std::vector<std::string> child_environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!std::string_view(*entry).starts_with("SYMULACJE_SNAPSHOTS=")) environment.emplace_back(*entry);
  return environment;
}

}  // namespace symulacje
