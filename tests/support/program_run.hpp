// Runs a built program the way scripted users do: input on a pipe, the
// headless device, snapshots in a fresh directory; collects what it left.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace symulacje::testing {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;                    // colour numbers, row by row
  std::vector<std::array<std::uint8_t, 3>> palette{};  // red, green, blue of each colour number
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct RunResult {
  int exit_code = -1;  // -1 when killed by a signal or the time limit
  bool timed_out = false;
  std::string out;
  std::string err;
  std::filesystem::path snapshots;

  // Snapshot names in order: "001.txt", "002.png", ...
  std::vector<std::string> snapshot_files() const;
  int snapshot_count() const;
  bool is_graphics(int n) const;
  // Rows of a text snapshot, each 80 characters of UTF-8, without "\n".
  std::vector<std::string> rows(int n) const;
  // Attribute bytes of a text snapshot, [row][column].
  std::vector<std::vector<std::uint8_t>> attributes(int n) const;
  Image image(int n) const;
  int last() const { return snapshot_count(); }
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Where the programs under test are and how they are started. By default
// they run directly from this build's bin directory; SYMULACJE_TEST_PROGRAMS
// names another directory (programs built another way, e.g. for another
// machine) and SYMULACJE_TEST_LAUNCHER a command, split on blanks, put in
// front of the program's path ("qemu-aarch64 -L /usr/aarch64-linux-gnu").
std::filesystem::path program_directory();
std::vector<std::string> launcher();
bool under_launcher();
// The command that starts `program`: the launcher's words, then its path.
std::vector<std::string> program_command(const std::string& program);

// Tests that need the program itself on this machine (a real terminal, a
// display) skip, saying why, when the programs run through a launcher.
#define SYMULACJE_SKIP_UNDER_LAUNCHER(why)                                                           \
  do {                                                                                               \
    if (::symulacje::testing::under_launcher())                                                      \
      GTEST_SKIP() << "the programs run through a launcher (SYMULACJE_TEST_LAUNCHER) and " << (why); \
  } while (false)

// Tests that drive other programs (tmux, Xvfb, xdotool, ...) skip, naming
// those that are not installed: the test command then says what it
// skipped, and fails for it under CI=true.
std::string not_installed(std::initializer_list<const char*> programs);
#define SYMULACJE_SKIP_WITHOUT(...)                                                                           \
  do {                                                                                                        \
    const std::string symulacje_missing = ::symulacje::testing::not_installed({__VA_ARGS__});                 \
    if (!symulacje_missing.empty())                                                                           \
      GTEST_SKIP() << "not installed: " << symulacje_missing << " (scripts/install-dependencies.sh as root)"; \
  } while (false)
// What the window tests use besides Xvfb.
#define SYMULACJE_SKIP_WITHOUT_X() SYMULACJE_SKIP_WITHOUT("Xvfb", "xdotool", "import", "xprop", "xwininfo")

// Tests that need root (to mount a file system, to run as another user)
// skip without it, saying why; CI runs as root, and with CI=true the skip
// is a failure.
std::string not_root(const char* why);
#define SYMULACJE_SKIP_UNLESS_ROOT(why)                                         \
  do {                                                                          \
    const std::string symulacje_not_root = ::symulacje::testing::not_root(why); \
    if (!symulacje_not_root.empty()) GTEST_SKIP() << symulacje_not_root;        \
  } while (false)

// ASAN_OPTIONS as the tests were given them, with `more` after: for a run
// the sanitizers' runtime cannot serve as it is (its leak check at exit
// needs a thread and no tracer; it would rather come first of the
// libraries than after a preloaded one).
std::string asan_options_with(const std::string& more);

// `program` is a name in the program directory.
RunResult run_program(const std::string& program, std::string_view input, const Environment& env = {},
                      int time_limit_seconds = 60);
// The same with arguments after the program's name.
RunResult run_program_with_arguments(const std::string& program, const std::vector<std::string>& arguments,
                                     std::string_view input, const Environment& env = {}, int time_limit_seconds = 60);

// A directory of its own, removed with the object, holding copies of
// `programs` and of the modules beside them but `module` (say
// "libsymulacje_png.so"): an installation that lacks that module. A path
// in it runs as a program name does.
class ProgramsWithout {
 public:
  ProgramsWithout(const std::string& module, const std::vector<std::string>& programs);
  ~ProgramsWithout();
  ProgramsWithout(const ProgramsWithout&) = delete;
  ProgramsWithout& operator=(const ProgramsWithout&) = delete;
  std::string operator/(const std::string& program) const { return (directory_ / program).string(); }

 private:
  std::filesystem::path directory_;
};

Image read_png(const std::filesystem::path& path);
// One text snapshot row, trimmed of trailing blanks.
std::string trimmed(const std::string& row);
// The rows of text snapshot `n`, each trimmed of trailing blanks.
std::vector<std::string> screen(const RunResult& r, int n);

}  // namespace symulacje::testing
