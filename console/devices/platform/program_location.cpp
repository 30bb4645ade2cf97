/*
 * Finds the running program's own file and, from it, the directory that holds the programs. The
 * /proc/self/exe link is asked first, then argv[0] is resolved as a shell would, and last, for a
 * bare name, the directories configured in the build are searched; the first path found is taken.
 * Each way that fails adds its reason to `tried`, so that a caller can tell why nothing was found.
 * The result is worked out once and shared by the functions at the end.
 */
#include "devices/platform/program_location.hpp"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#ifndef SYMULACJE_INSTALLED_PROGRAMS
#error "SYMULACJE_INSTALLED_PROGRAMS must name the programs' directory relative to the installed command's"
#endif
#ifndef SYMULACJE_CONFIGURED_PLACES
#error "SYMULACJE_CONFIGURED_PLACES must list the directories executables are installed in, separated by ':'"
#endif

namespace symulacje {
namespace {

bool is_directory(const std::string& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool is_executable_file(const std::string& path) {
  struct stat s {};
  // Directories commonly pass X_OK too, as it means search permission there, so the S_ISREG test
  // keeps one with the program's name from being taken.
  return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void note(std::string& tried, const std::string& what) { tried += (tried.empty() ? "" : "; ") + what; }

std::string from_proc(std::string& tried) {
  char path[PATH_MAX];
  // readlink writes no null, so the string is built from the length it returns. A length of 0 sets
  // no errno, which is why ENOENT is told for it below.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) return std::string(path, static_cast<std::size_t>(length));
  note(tried, std::string("/proc/self/exe: ") + std::strerror(length < 0 ? errno : ENOENT));
  return {};
}

std::string absolute(const std::string& path) {
  if (path.starts_with("/")) return path;
  char here[PATH_MAX];
  // Without a current directory the path stays relative, but it still has its slash, which
  // locate() needs.
  if (::getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

// argv[0] as a shell finds a command: a name with a slash is a path, any
// other is looked for in each directory of PATH (an empty one is the
// current directory).
std::string from_argv0(const std::string& name, std::string& tried) {
  if (name.empty()) {
    note(tried, "argv[0] is empty");
    return {};
  }
  if (name.find('/') != std::string::npos) {
    if (is_executable_file(name)) return absolute(name);
    note(tried, "argv[0] '" + name + "' is no executable file");
    return {};
  }
  const char* path_variable = std::getenv("PATH");
  std::string_view path = path_variable != nullptr ? path_variable : "";
  // An unset PATH skips the loop, while one set to "" goes through it once, for the current
  // directory. For a program x, "/usr/bin::/opt" tries /usr/bin/x, ./x and /opt/x in turn.
  while (path_variable != nullptr) {
    const auto colon = path.find(':');
    const std::string directory(path.substr(0, colon));
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (is_executable_file(candidate)) return absolute(candidate);
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  note(tried, "argv[0] '" + name + "' is not on PATH");
  return {};
}

// The places the build installs executables in, under the configured
// prefix and the packages': the last resort, for a program started by a
// bare name that is not on PATH.
std::string configured(const std::string& name, std::string& tried) {
  std::string_view list = SYMULACJE_CONFIGURED_PLACES;
  std::string looked_in;
  for (;;) {
    const auto colon = list.find(':');
    const std::string directory(list.substr(0, colon));
    if (is_executable_file(directory + "/" + name)) return directory + "/" + name;
    looked_in += (looked_in.empty() ? "" : ", ") + directory;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  note(tried, "no " + name + " in " + looked_in);
  return {};
}

ProgramLocation locate() {
  ProgramLocation location;
  const std::string argv0 = program_invocation_name != nullptr ? program_invocation_name : "";
  location.executable = from_proc(location.tried);
  if (location.executable.empty()) location.executable = from_argv0(argv0, location.tried);
  // A name with a slash already says which file is meant, so only a bare one is looked for in the
  // configured places.
  if (location.executable.empty() && !argv0.empty() && argv0.find('/') == std::string::npos)
    location.executable = configured(argv0, location.tried);
  if (location.executable.empty()) return location;
  // Every way above gives a path with a slash in it.
  const std::size_t slash = location.executable.rfind('/');
  // "/opt/bin/x" gives "/opt/bin"; "/x" keeps its slash and gives "/", since an empty directory
  // would be read as not found.
  const std::string own = location.executable.substr(0, slash == 0 ? 1 : slash);
  const std::string installed = own + "/" SYMULACJE_INSTALLED_PROGRAMS;
  // Where there is no such directory below the program's own, the programs are taken to be beside
  // it.
  location.directory = is_directory(installed) ? installed : own;
  return location;
}

}  // namespace

const ProgramLocation& program_location() {
  // Kept from the first call on, so a later change of the working directory or PATH does not alter
  // it.
  static const ProgramLocation location = locate();
  return location;
}

std::string running_program_name() {
  const std::string& exe = program_location().executable;
  const auto slash = exe.rfind('/');
  // No slash means an empty path, the program not found, and the name is then empty too.
  return slash == std::string::npos ? std::string() : exe.substr(slash + 1);
}

}  // namespace symulacje
