/*
 * Builds the installed path from the running command's directory and probes the disk on each call,
 * keeping no result.
 */
#include "launcher/program_directory.hpp"

#include <unistd.h>

#include "devices/platform/program_location.hpp"

#ifndef SYMULACJE_INSTALLED_PROGRAMS
#error "SYMULACJE_INSTALLED_PROGRAMS must name the programs' directory relative to the command's"
#endif

namespace symulacje {

std::string programs_directory() {
  const std::string own = running_program_directory();
  const std::string installed = own + "/" SYMULACJE_INSTALLED_PROGRAMS;
  // X_OK makes a menu without execute permission count as absent.
  if (::access((installed + "/" + kMenuProgram).c_str(), X_OK) == 0) return installed;
  return own;
}

}  // namespace symulacje
