// The symulacje command from a shell: its options and errors, and a program
// run through it with the same input, output, environment and exit status
// as when started directly, in its own place (no process of ours left).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "generated/program_names.hpp"
#include "support/program_run.hpp"

namespace {

using symulacje::kProgramNames;
using symulacje::testing::Environment;
using symulacje::testing::run_program;
using symulacje::testing::run_program_with_arguments;
using symulacje::testing::RunResult;

const char kWorkedGame[] = "A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n";

int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A shell command's exit status and what it wrote (standard error joined
// to standard output by the command itself).
std::pair<int, std::string> shell(const std::string& command) {
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return {-1, ""};
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  const int status = ::pclose(out);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(Launcher, OptionsAndMistakesOnTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    bool names_in_output;  // every program's name on standard output
    bool names_in_errors;  // every program's name on standard error
    int error_lines;
  };
  const Case cases[] = {
      {{"--help"}, 0, true, false, 0},
      {{"-h"}, 0, true, false, 0},
      {{"--list"}, 0, true, false, 0},
      {{"nosuch"}, 2, false, true, 1},
      {{"GIELDA"}, 2, false, true, 1},
      {{"--bogus"}, 2, false, false, 1},
      {{"gielda", "extra"}, 2, false, false, 1},
      {{"--", "gielda", "extra"}, 2, false, false, 1},
      {{"--help", "extra"}, 2, false, false, 1},
      {{"--version", "--list"}, 2, false, false, 1},
      {{"--list", "gielda"}, 2, false, false, 1},
      {{"--", "--help"}, 2, false, true, 1},
      // Scripted, the menu lists the programs instead; "--" alone is no
      // argument.
      {{}, 2, false, true, 9},
      {{"--"}, 2, false, true, 9},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.arguments);
    const RunResult r = run_program_with_arguments("symulacje", c.arguments, "");
    EXPECT_EQ(r.exit_code, c.status) << label << "\n" << r.err;
    EXPECT_EQ(lines(r.err), c.error_lines) << label << "\n" << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "") << label;
    }
    for (const char* name : kProgramNames) {
      if (c.names_in_output) {
        EXPECT_NE(r.out.find(name), std::string::npos) << label << " lacks " << name;
      }
      if (c.names_in_errors) {
        EXPECT_NE(r.err.find(name), std::string::npos) << label << " lacks " << name;
      }
    }
  }
  // One name a line, in the build's order: what shell completion reads.
  std::string listed;
  for (const char* name : kProgramNames) listed += std::string(name) + "\n";
  EXPECT_EQ(run_program_with_arguments("symulacje", {"--list"}, "").out, listed);
  const RunResult version = run_program_with_arguments("symulacje", {"--version"}, "");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("symulacje ") && lines(version.out) == 1) << version.out;
  // The help fits a terminal of 80 columns.
  const RunResult help = run_program_with_arguments("symulacje", {"--help"}, "");
  std::istringstream help_lines(help.out);
  for (std::string line; std::getline(help_lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(Launcher, WhatItEchoesIsEscaped) {
  // A name with terminal commands in it reaches the terminal as escapes.
  for (const char* argument : {"\x1b]2;x\x07", "-\x1b[2J"}) {
    const RunResult r = run_program_with_arguments("symulacje", {argument}, "");
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\\x1b"), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
  }
}

TEST(Launcher, OutputThatCannotBeWrittenIsSaidWithStatus3) {
  const std::string command = std::string(SYMULACJE_BIN_DIR) + "/symulacje";
  for (const char* option : {"--help", "--version", "--list"}) {
    const auto [status, text] = shell(command + " " + option + " 2>&1 >/dev/full");
    EXPECT_EQ(status, 3) << option << ": " << text;
    EXPECT_EQ(text, "symulacje: cannot write to standard output: No space left on device\n") << option;
  }
}

TEST(Launcher, AnInvalidSettingStopsTheMenuAsItStopsAProgram) {
  const RunResult r = run_program_with_arguments("symulacje", {}, "", {{"SYMULACJE_DEVICE", "screen"}});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "symulacje: SYMULACJE_DEVICE must be headless, terminal or window, not 'screen'\n");
}

TEST(Launcher, RunsAProgramExactlyAsItRunsDirectly) {
  struct Case {
    const char* program;
    std::string input;
    Environment env;
    int status;
  };
  const Case cases[] = {
      {"gielda", kWorkedGame, {}, 0},
      // The input ends while harmonogram still asks.
      {"harmonogram", "2\n", {}, 1},
      // Its own message, under its own name.
      {"stopnie", "5\n", {{"SYMULACJE_CLOCK", "soon"}}, 2},
  };
  for (const Case& c : cases) {
    const RunResult direct = run_program(c.program, c.input, c.env);
    const RunResult launched = run_program_with_arguments("symulacje", {c.program}, c.input, c.env);
    EXPECT_EQ(direct.exit_code, c.status) << c.program << "\n" << direct.err;
    EXPECT_EQ(launched.exit_code, direct.exit_code) << c.program;
    EXPECT_EQ(launched.out, direct.out) << c.program;
    EXPECT_EQ(launched.err, direct.err) << c.program;
    // The environment reached it: the snapshots are there, the same ones.
    ASSERT_EQ(launched.snapshot_count(), direct.snapshot_count()) << c.program;
    for (int n = 1; n <= direct.snapshot_count(); ++n)
      if (!direct.is_graphics(n)) {
        EXPECT_EQ(launched.rows(n), direct.rows(n)) << c.program << " snapshot " << n;
      }
  }
  // "--" ends the options, and the program's name follows.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"gielda"}, {"--", "gielda"}})
    EXPECT_NE(run_program_with_arguments("symulacje", arguments, kWorkedGame)
                  .out.find("Niestety grajac na gieldzie straciles 156.32 zlotych."),
              std::string::npos)
        << ::testing::PrintToString(arguments);
}

TEST(Launcher, TheProgramTakesTheCommandsPlace) {
  // gielda waits for its first answer on a pipe that stays open.
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const std::string command = std::string(SYMULACJE_BIN_DIR) + "/symulacje";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(input[0], 0);
    ::close(input[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::setenv("SYMULACJE_DEVICE", "headless", 1);
    ::unsetenv("SYMULACJE_SNAPSHOTS");
    ::execl(command.c_str(), command.c_str(), "gielda", nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  const auto gielda = std::filesystem::canonical(std::string(SYMULACJE_BIN_DIR) + "/gielda");
  const auto proc_exe = "/proc/" + std::to_string(pid) + "/exe";
  bool replaced = false;
  for (int i = 0; i < 200 && !replaced; ++i) {
    std::error_code error;
    replaced = std::filesystem::read_symlink(proc_exe, error) == gielda;
    if (!replaced) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(replaced) << "process " << pid << " is not gielda itself";
  ::close(input[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
}

TEST(Launcher, SaysSoWhenTheProgramIsNotThere) {
  // The command alone, in a directory with none of the programs.
  const auto directory = std::filesystem::temp_directory_path() / ("symulacje-alone-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  std::filesystem::copy_file(std::string(SYMULACJE_BIN_DIR) + "/symulacje", directory / "symulacje",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string command = (directory / "symulacje").string();
  for (const std::string argument : {"gielda", ""}) {
    const auto [status, text] = shell(command + (argument.empty() ? "" : " " + argument) + " 2>&1 </dev/null");
    EXPECT_EQ(status, 127) << argument << ": " << text;
    EXPECT_NE(text.find("symulacje: cannot run " + directory.string() + "/"), std::string::npos) << text;
    EXPECT_EQ(lines(text), 1) << text;
  }
  std::filesystem::remove_all(directory);
}

// The installed layout in a directory of its own (removed with it): the
// command in bin/, stopnie, harmonogram and the PNG module in the
// programs' directory, and no menu.
class InstalledWithoutMenu {
 public:
  InstalledWithoutMenu()
      : root_(std::filesystem::temp_directory_path() / ("symulacje-installed-" + std::to_string(::getpid()))) {
    namespace fs = std::filesystem;
    const fs::path bin = SYMULACJE_BIN_DIR;
    fs::create_directories(root_ / SYMULACJE_INSTALL_BINDIR);
    fs::create_directories(root_ / SYMULACJE_INSTALL_PROGRAMS_DIR);
    fs::copy_file(bin / "symulacje", command(), fs::copy_options::overwrite_existing);
    for (const char* file : {"stopnie", "harmonogram", "libsymulacje_png.so"})
      fs::copy_file(bin / file, root_ / SYMULACJE_INSTALL_PROGRAMS_DIR / file, fs::copy_options::overwrite_existing);
  }
  ~InstalledWithoutMenu() { std::filesystem::remove_all(root_); }
  InstalledWithoutMenu(const InstalledWithoutMenu&) = delete;
  InstalledWithoutMenu& operator=(const InstalledWithoutMenu&) = delete;
  std::string command() const { return (root_ / SYMULACJE_INSTALL_BINDIR / "symulacje").string(); }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

TEST(Launcher, ANamedProgramNeedsOnlyItselfInstalled) {
  const InstalledWithoutMenu installed;
  const auto [status, text] = shell("echo 5 | " + installed.command() + " stopnie 2>&1");
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("bdb"), std::string::npos) << text;
}

// Not in the sanitizer build: the sanitizers' runtime reads its options
// from /proc and cannot run the programs without it.
#ifndef SYMULACJE_SANITIZED
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A shell command run where /proc is empty, as in a chroot or a minimal
// container (tests/e2e/without_proc.sh). Standard error joins standard
// output.
std::pair<int, std::string> without_proc(const std::string& command) {
  return shell(std::string(SYMULACJE_WITHOUT_PROC) + " bash -c " + quoted(command) + " 2>&1 </dev/null");
}

TEST(Launcher, ProgramsAndModulesAreFoundWithoutProc) {
  SYMULACJE_SKIP_WITHOUT("unshare", "mount");
  SYMULACJE_SKIP_UNLESS_ROOT("/proc is hidden in a mount namespace of the test's own");
  const std::string bin = SYMULACJE_BIN_DIR;
  const InstalledWithoutMenu installed;
  const auto snapshots = installed.root() / "snapshots";
  const std::string chart =
      "printf '2\\n4\\n30\\n50\\n40\\n50\\n\\n' | SYMULACJE_SNAPSHOTS=" + snapshots.string() + " ";
  struct Case {
    const char* what;
    std::string command;
  };
  const Case cases[] = {
      {"the command by its path", "echo 5 | " + bin + "/symulacje stopnie"},
      {"the command found on PATH", "echo 5 | PATH=" + bin + ":$PATH symulacje stopnie"},
      {"a program by its path, and its PNG module", chart + bin + "/harmonogram"},
      {"the installed command, its program and module", chart + installed.command() + " harmonogram"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(snapshots);
    const auto [status, text] = without_proc(c.command + " >/dev/null");
    EXPECT_EQ(status, 0) << c.what << ": " << text;
    EXPECT_EQ(text, "") << c.what;
    if (c.command.starts_with(chart)) {
      // Compressed: written by the module.
      EXPECT_TRUE(std::filesystem::exists(snapshots / "002.png")) << c.what;
      EXPECT_LT(std::filesystem::file_size(snapshots / "002.png"), 20000u) << c.what;
    }
  }
  // Started by a name that leads nowhere, it says what it tried.
  const auto [status, text] = without_proc(chart + "bash -c 'exec -a nosuch " + bin + "/harmonogram' >/dev/null");
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(lines(text), 1) << text;
  for (const char* tried : {"cannot load the PNG module", "/proc/self/exe: No such file or directory",
                            "argv[0] 'nosuch' is not on PATH", "no nosuch in /"})
    EXPECT_NE(text.find(tried), std::string::npos) << tried << " not in: " << text;
}
#endif

TEST(Launcher, AWindowRunWithoutTheWindowDeviceSaysWhichPackageBringsIt) {
  const std::filesystem::path bin = SYMULACJE_BIN_DIR;
  if (!std::filesystem::exists(bin / "libsymulacje_window.so")) GTEST_SKIP() << "this build has no window device";
  // A program installed without the module beside it.
  const auto directory = std::filesystem::temp_directory_path() / ("symulacje-no-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  std::filesystem::copy_file(bin / "stopnie", directory / "stopnie", std::filesystem::copy_options::overwrite_existing);
  const auto [status, text] =
      shell("SYMULACJE_DEVICE=window DISPLAY=:0 " + (directory / "stopnie").string() + " 2>&1 </dev/null");
  EXPECT_EQ(status, 2) << text;
  EXPECT_NE(text.find("the window device is not installed"), std::string::npos) << text;
  EXPECT_NE(text.find("symulacje-window"), std::string::npos) << text;
  EXPECT_EQ(lines(text), 1) << text;
  std::filesystem::remove_all(directory);
}

}  // namespace
