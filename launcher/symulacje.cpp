// The symulacje command: runs one of the eight programs in its own place
// (exec, so that nothing of ours stays between the program and the user),
// or with no argument the menu of them.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "launcher/catalogue.hpp"
#include "launcher/program_directory.hpp"

#ifndef SYMULACJE_VERSION
#error "SYMULACJE_VERSION must be the project's version"
#endif

namespace {

using symulacje::CatalogueEntry;

void print_help() {
  std::printf(
      "Usage: symulacje [PROGRAM]\n"
      "       symulacje --list | --help | --version\n"
      "\n"
      "Runs one of the eight programs of an old DOS course in simulation, as they\n"
      "ran on the old machine. With no PROGRAM it shows a menu of them, in the\n"
      "terminal or, with SYMULACJE_DEVICE=window, in a window.\n"
      "\n"
      "Programs:\n");
  symulacje::print_catalogue(stdout);
  std::printf(
      "\n"
      "Settings, from the environment: SYMULACJE_DEVICE (headless, terminal or\n"
      "window), SYMULACJE_SNAPSHOTS (a directory), SYMULACJE_CLOCK (seconds) and\n"
      "SYMULACJE_PICTURES (sixel, kitty or blocks). See symulacje(1).\n");
}

// Replaces this process with the program; returns only when that failed.
int exec_program(const std::string& path, const char* argv0) {
  char* const argv[] = {const_cast<char*>(argv0), nullptr};
  ::execv(path.c_str(), argv);
  const int error = errno;
  std::fprintf(stderr, "symulacje: cannot run %s: %s\n", path.c_str(), std::strerror(error));
  // As a shell says it: 127 for a program that is not there, 126 otherwise.
  return error == ENOENT ? 127 : 126;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string directory = symulacje::programs_directory();
  // The menu decides itself whether there is a terminal or a window to
  // show it in; it is named symulacje in its messages and window title.
  if (argc < 2) return exec_program(directory + "/" + symulacje::kMenuProgram, "symulacje");

  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    print_help();
    return 0;
  }
  if (first == "--version") {
    std::printf("symulacje %s\n", SYMULACJE_VERSION);
    return 0;
  }
  if (first == "--list") {
    for (const CatalogueEntry& entry : symulacje::catalogue()) std::printf("%s\n", entry.name);
    return 0;
  }
  if (first.starts_with("-")) {
    std::fprintf(stderr, "symulacje: unknown option '%s' (see symulacje --help)\n", argv[1]);
    return 2;
  }
  const CatalogueEntry* program = symulacje::find_program(first);
  if (program == nullptr) {
    std::fprintf(stderr, "symulacje: no program '%s'; the programs are %s\n", argv[1],
                 std::string(symulacje::program_names()).c_str());
    return 2;
  }
  if (argc > 2) {
    std::fprintf(stderr, "symulacje: %s takes no arguments\n", program->name);
    return 2;
  }
  const std::string path = directory + "/" + program->name;
  return exec_program(path, path.c_str());
}
