// Where the running program is, and so where the programs, the menu and
// the modules they load are: one directory, the build's bin directory or
// the installed programs' directory (the symulacje command, installed
// elsewhere, finds it at a place fixed when building).
#pragma once

#include <string>

namespace symulacje {

struct ProgramLocation {
  // The running executable's path; empty when it cannot be told.
  std::string executable;
  // The programs' directory; empty when it cannot be told.
  std::string directory;
  // What was tried and why each failed, for a message when `directory` is
  // empty: "/proc/self/exe: No such file or directory; ...".
  std::string tried;
};

// Found once: the executable from /proc/self/exe, else from argv[0] (as a
// path, or a bare name searched for on PATH, then in the directories the
// build installs to, under the configured prefix and the packages'); the
// programs' directory is its directory, or the installed programs'
// directory relative to it when that is there (the command's case).
const ProgramLocation& program_location();

// The file name of the running executable (whatever name it was started
// by); empty if it cannot be told.
std::string running_program_name();

}  // namespace symulacje
