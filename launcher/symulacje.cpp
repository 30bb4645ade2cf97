// The symulacje command: runs one of the eight programs in its own place
// (exec, so that nothing of ours stays between the program and the user),
// or with no argument the menu of them.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/printable.hpp"
#include "devices/platform/program_location.hpp"
#include "launcher/catalogue.hpp"

#ifndef SYMULACJE_VERSION
#error "SYMULACJE_VERSION must be the project's version"
#endif

namespace {

using symulacje::CatalogueEntry;
using symulacje::printable;

// The menu's file name, beside the programs.
constexpr const char* kMenuProgram = "symulacje-menu";

// The exit statuses of the command itself; a program it runs has its own.
constexpr int kUsage = 2;
constexpr int kOutputLost = 3;
// As a shell says it: 127 for a program that is not there, 126 otherwise.
constexpr int kNotThere = 127;
constexpr int kCannotRun = 126;

void print_help() {
  std::printf(
      "Usage: symulacje [--] [PROGRAM]\n"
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
      "Options:\n"
      "  --list       the programs' names, one a line\n"
      "  -h, --help   this text\n"
      "  --version    the version\n"
      "  --           the end of the options\n"
      "\n"
      "Settings, from the environment: SYMULACJE_DEVICE (headless, terminal or\n"
      "window), SYMULACJE_SNAPSHOTS (a directory), SYMULACJE_CLOCK (seconds),\n"
      "SYMULACJE_PICTURES (sixel, kitty or blocks) and SYMULACJE_FINAL_SCREEN\n"
      "(keep or none). See symulacje(1).\n");
}

void print_list() {
  for (const CatalogueEntry& entry : symulacje::catalogue()) std::printf("%s\n", entry.name);
}

// What went to standard output reached it, or the command says why not, as
// the programs do.
int written() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int error = errno;
  std::fprintf(stderr, "symulacje: cannot write to standard output: %s\n", std::strerror(error));
  return kOutputLost;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "symulacje: %s (see symulacje --help)\n", printable(message).c_str());
  return kUsage;
}

// Replaces this process with the program; returns only when that failed.
int exec_program(const std::string& path, const std::string& argv0) {
  char* const argv[] = {const_cast<char*>(argv0.c_str()), nullptr};
  ::execv(path.c_str(), argv);
  const int error = errno;
  std::fprintf(stderr, "symulacje: cannot run %s: %s\n", printable(path).c_str(), std::strerror(error));
  return error == ENOENT ? kNotThere : kCannotRun;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  // Only the first argument can be an option; "--" ends them.
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "--") {
    ++first;
  } else if (option == "--help" || option == "-h" || option == "--version" || option == "--list") {
    if (argc > 2) return usage_error(std::string(option) + " takes no arguments, not '" + argv[2] + "'");
    if (option == "--version")
      std::printf("symulacje %s\n", SYMULACJE_VERSION);
    else if (option == "--list")
      print_list();
    else
      print_help();
    return written();
  } else if (option.starts_with("-")) {
    return usage_error("unknown option '" + std::string(option) + "'");
  }

  const symulacje::ProgramLocation& location = symulacje::program_location();
  if (location.directory.empty()) {
    std::fprintf(stderr, "symulacje: cannot tell where the programs are (%s)\n", printable(location.tried).c_str());
    return kNotThere;
  }
  if (first >= argc) {
    // The menu decides itself whether there is a terminal or a window to
    // show it in. It is named symulacje in its messages and window title,
    // and started by the command's own path, which tells it where it is
    // when nothing else can.
    const std::string argv0 = location.executable.empty() ? "symulacje" : location.executable;
    return exec_program(location.directory + "/" + kMenuProgram, argv0);
  }

  const std::string_view name = argv[first];
  const CatalogueEntry* program = symulacje::find_program(name);
  if (program == nullptr) {
    std::fprintf(stderr, "symulacje: no program '%s'; the programs are %s\n", printable(name).c_str(),
                 std::string(symulacje::program_names()).c_str());
    return kUsage;
  }
  if (argc > first + 1) {
    std::fprintf(stderr, "symulacje: %s takes no arguments\n", program->name);
    return kUsage;
  }
  const std::string path = location.directory + "/" + program->name;
  return exec_program(path, path);
}
