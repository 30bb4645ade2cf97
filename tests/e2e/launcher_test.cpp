// The symulacje command from a shell: its options and errors, and a program
// run through it with the same input, output, environment and exit status
// as when started directly, in its own place (no process of ours left).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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
      // Scripted, the menu lists the programs instead.
      {{}, 2, false, true, 9},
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
  EXPECT_NE(run_program_with_arguments("symulacje", {"gielda"}, kWorkedGame)
                .out.find("Niestety grajac na gieldzie straciles 156.32 zlotych."),
            std::string::npos);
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
