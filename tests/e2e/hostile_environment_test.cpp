// The programs in surroundings that treat them badly: output that cannot be
// written or is read slowly, input that cannot be read, snapshot
// directories that are full, read-only, planted with links or leftovers, or
// shared by two runs, and settings holding control characters. Every run is
// checked for its exit status, its one line on standard error and the files
// it left, each complete or absent. The layer alone decides these, so one
// program stands for all except where the programs used to differ.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "generated/program_names.hpp"
#include "support/child_process.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using symulacje::kProgramNames;
using symulacje::testing::ChildProcess;
using symulacje::testing::Command;
using symulacje::testing::Environment;
using symulacje::testing::ExitStatus;
using symulacje::testing::program_command;
using symulacje::testing::Stream;

const std::string kGielda = "A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n";
const std::string kHarmonogram = "2\n4\n30\n50\n40\n50\n\n";
constexpr auto kTimeLimit = std::chrono::seconds(60);

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path fresh(const std::string& name) {
  const fs::path path = fs::temp_directory_path() / ("symulacje-hostile-" + std::to_string(::getpid())) / name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

// A run in surroundings of the test's making: the program's command and
// streams as `prepare` leaves them (by default input and output on pipes,
// headless, snapshots in `snapshots`).
struct HostileRun {
  HostileRun(std::string program_name, std::string typed, fs::path directory = fresh("snapshots"))
      : program(std::move(program_name)), input(std::move(typed)), snapshots(std::move(directory)) {}

  std::string program;
  std::string input;
  fs::path snapshots;
  Environment env;
  // Changes the command: its streams, or words put before the program
  // ("sh -c 'exec \"$@\" >&-' sh", "setpriv ...").
  std::function<void(Command&, HostileRun&)> prepare;
  // Descriptors made by `prepare`: the program's copies, closed here once it
  // has started, and the end of standard output to read when it is not the
  // command's own pipe.
  std::vector<int> given;
  int output_fd = -1;
  // Standard output is read this much at a time, after this pause: a slow reader.
  std::size_t read_size = 65536;
  std::chrono::milliseconds read_pause{0};

  ExitStatus status;
  std::string out;
  std::string err;

  HostileRun& go();
};

HostileRun& HostileRun::go() {
  Command command;
  command.argv = program_command(program);
  command.input = Stream::pipe();
  command.output = Stream::pipe();
  command.error = Stream::pipe();
  command.environment = {
      {"SYMULACJE_DEVICE", "headless"}, {"SYMULACJE_SNAPSHOTS", snapshots.string()}, {"SYMULACJE_CLOCK", std::nullopt}};
  for (const auto& [name, value] : env) {
    auto same = std::find_if(command.environment.begin(), command.environment.end(),
                             [&](const auto& setting) { return setting.first == name; });
    if (same != command.environment.end())
      same->second = value;
    else
      command.environment.emplace_back(name, value);
  }
  if (prepare) prepare(command, *this);
  ChildProcess child(command);
  for (int fd : given) ::close(fd);
  if (command.input.kind == Stream::Kind::Pipe) ::fcntl(child.input(), F_SETFL, O_NONBLOCK);
  if (input.empty()) child.close_input();
  std::string_view unwritten = input;
  int out_fd = output_fd >= 0 ? output_fd : child.output(), err_fd = child.error();
  auto next_read = std::chrono::steady_clock::now();
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  while ((out_fd >= 0 || err_fd >= 0) && std::chrono::steady_clock::now() < deadline) {
    const bool read_now = std::chrono::steady_clock::now() >= next_read;
    pollfd fds[3] = {{read_now ? out_fd : -1, POLLIN, 0}, {err_fd, POLLIN, 0}, {child.input(), POLLOUT, 0}};
    ::poll(fds, 3, read_now ? 100 : static_cast<int>(read_pause.count()));
    const auto take = [](int& fd, std::string& text, std::size_t size) {
      char buffer[65536];
      const ssize_t n = ::read(fd, buffer, std::min(size, sizeof buffer));
      if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) fd = -1;
    };
    if (fds[0].revents != 0) {
      take(out_fd, out, read_size);
      next_read = std::chrono::steady_clock::now() + read_pause;
    }
    if (fds[1].revents != 0) take(err_fd, err, 65536);
    if (child.input() >= 0 && fds[2].revents != 0) {
      const ssize_t n = ::write(child.input(), unwritten.data(), unwritten.size());
      if (n > 0) unwritten.remove_prefix(static_cast<std::size_t>(n));
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || unwritten.empty()) child.close_input();
    }
  }
  child.close_input();
  if (output_fd >= 0) ::close(output_fd);
  const auto ended = child.wait(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::max<std::chrono::steady_clock::duration>(deadline - std::chrono::steady_clock::now(), {})));
  if (!ended) ADD_FAILURE() << program << " did not end in time";
  status = ended ? *ended : child.kill();
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (err.find(marker) != std::string::npos) ADD_FAILURE() << program << " reported a sanitizer error:\n" << err;
  return *this;
}

using Prepare = std::function<void(Command&, HostileRun&)>;

// Shell words run before the program's own command.
Prepare in_shell(const std::string& script) {
  return [script](Command& c, HostileRun&) {
    c.argv.insert(c.argv.begin(), {"sh", "-c", script + "\nexec \"$@\"", "sh"});
  };
}

// Standard output on a pipe of the test's own, its write end changed by
// `change`; `keep_reader` false closes the read end before the run starts.
Prepare own_pipe(bool keep_reader, void (*change)(int) = nullptr) {
  return [=](Command& c, HostileRun& r) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    if (change != nullptr) change(ends[1]);
    c.output = Stream::shared(ends[1]);
    r.given.push_back(ends[1]);
    if (keep_reader)
      r.output_fd = ends[0];
    else
      ::close(ends[0]);
  };
}

// Exactly one line on standard error, holding `words`.
void expect_one_line(const HostileRun& r, const std::string& words) {
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
  EXPECT_NE(r.err.find(words), std::string::npos) << r.err;
}

// Every snapshot file in `directory` is whole; nothing half-written is left
// under another name. Returns how many snapshot files there are.
int expect_complete_snapshots(const fs::path& directory, const std::vector<std::string>& others = {}) {
  int snapshots = 0;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename();
    if (std::find(others.begin(), others.end(), name) != others.end()) continue;
    EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << name;
    const std::string extension = entry.path().extension();
    const std::string bytes = slurp(entry.path());
    if (extension == ".txt") {
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 25) << name;
      EXPECT_TRUE(bytes.ends_with("\n")) << name;
    } else if (extension == ".attr") {
      EXPECT_EQ(bytes.size(), 25u * 161u) << name;
    } else if (extension == ".png") {
      EXPECT_NO_THROW({
        const auto image = symulacje::testing::read_png(entry.path());
        EXPECT_EQ(image.width * image.height, 640 * 480) << name;
      }) << name;
    } else {
      ADD_FAILURE() << "a file that is no snapshot: " << name;
    }
    ++snapshots;
  }
  return snapshots;
}

// Tests that need root say so, and under CI (which runs as root) a skip is
// a failure.
bool need_root(std::string* why) {
  if (::geteuid() == 0) return true;
  const char* ci = std::getenv("CI");
  *why = "needs root (to mount a small file system or to run as another user)";
  if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << *why << ", and CI=true allows no skip";
  return false;
}

// ---------------------------------------------------------------------------
// Standard output and input

TEST(HostileOutput, AWriteErrorEndsTheRunSayingSoAndAClosedReaderIsNoError) {
  struct Case {
    const char* name;
    Prepare prepare;
    int status;  // -1: death by SIGPIPE
    const char* error;
  };
  const Case cases[] = {
      {"standard output on /dev/full", [](Command& c, HostileRun&) { c.output = Stream::to_file("/dev/full"); }, 3,
       "cannot write to standard output: No space left on device"},
      // A snapshot file opened later must not become standard output.
      {"standard output closed", in_shell("exec >&-"), 3, "cannot write to standard output: Bad file descriptor"},
      {"a reader that closed early", own_pipe(false), -1, ""},
      {"a reader that closed early, SIGPIPE ignored by the parent",
       [](Command& c, HostileRun& r) {
         own_pipe(false)(c, r);
         in_shell("trap '' PIPE")(c, r);
       },
       -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileRun r("gielda", kGielda);
    r.prepare = c.prepare;
    r.go();
    if (c.status < 0) {
      EXPECT_EQ(r.status.signal, SIGPIPE);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status.code, c.status);
      expect_one_line(r, c.error);
    }
    // The snapshots are what the screen showed, never the transcript; the
    // one at exit is there.
    EXPECT_EQ(expect_complete_snapshots(r.snapshots), 2);
  }
}

TEST(HostileOutput, ANonBlockingPipeWithASlowReaderGetsEveryByte) {
  // Each refused processor count asks again: a transcript of 1.6 MB.
  std::string input;
  for (int i = 0; i < 50000; ++i) input += "0\n";
  input += kHarmonogram;
  HostileRun plain("harmonogram", input);
  plain.go();
  ASSERT_EQ(plain.status.code, 0);
  ASSERT_GT(plain.out.size(), 1000000u);
  HostileRun slow("harmonogram", input);
  // The pipe's write end is one open file with the program's, so the flag
  // set here is the program's too.
  slow.prepare = own_pipe(true, [](int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); });
  slow.read_size = 16384;
  slow.read_pause = std::chrono::milliseconds(2);
  slow.go();
  EXPECT_EQ(slow.status.code, 0) << slow.err;
  EXPECT_EQ(slow.err, "");
  EXPECT_EQ(slow.out.size(), plain.out.size());
  EXPECT_TRUE(slow.out == plain.out);
}
// The programs used to differ here: some ended quietly, some said the input
// had ended.
TEST(HostileStandardInput, ThatCannotBeReadIsSaidTheSameInEveryProgram) {
  struct Case {
    const char* name;
    Prepare prepare;
    const char* error;
  };
  const Case cases[] = {
      {"closed", in_shell("exec <&-"), "cannot read standard input: Bad file descriptor"},
      {"a directory", [](Command& c, HostileRun&) { c.input = Stream::to_file("/"); },
       "cannot read standard input: Is a directory"},
  };
  for (const Case& c : cases) {
    for (const char* program : kProgramNames) {
      SCOPED_TRACE(std::string(program) + ", standard input " + c.name);
      HostileRun r(program, "");
      r.prepare = c.prepare;
      r.go();
      EXPECT_EQ(r.status.code, 1);
      expect_one_line(r, c.error);
    }
  }
}

// ---------------------------------------------------------------------------
// Snapshot directories

TEST(HostileSnapshots, AFullFileSystemLeavesEachSnapshotWholeOrAbsentAndTheRunSaysSo) {
  std::string why;
  if (!need_root(&why)) GTEST_SKIP() << why;
  HostileRun r("harmonogram", kHarmonogram, fresh("full"));
  ASSERT_EQ(::mount("tmpfs", r.snapshots.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
  // Room for two pages: the first text snapshot, not the chart after it.
  std::ofstream(r.snapshots / "filler", std::ios::binary) << std::string(56 * 1024, 'f');
  r.go();
  EXPECT_EQ(r.status.code, 3);
  expect_one_line(r, "No space left on device");
  // Taken: 001.txt, 001.attr, 002.png, 003.txt, 003.attr.
  EXPECT_LT(expect_complete_snapshots(r.snapshots, {"filler"}), 5);
  EXPECT_EQ(fs::file_size(r.snapshots / "filler"), 56u * 1024u);
  // The run went on to its end all the same, trying every snapshot.
  EXPECT_NE(r.err.find("more snapshot failure"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, HostileRun("harmonogram", kHarmonogram).go().out);
  ::umount(r.snapshots.c_str());
}

TEST(HostileSnapshots, AReadOnlyDirectoryIsLeftAsItWasAndTheRunSaysSo) {
  std::string why;
  if (!need_root(&why)) GTEST_SKIP() << why;
  HostileRun r("gielda", kGielda, fresh("read-only"));
  std::ofstream(r.snapshots / "001.txt") << "an earlier run";
  fs::permissions(r.snapshots, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // As nobody, for whom the mode holds.
  r.prepare = [](Command& c, HostileRun&) {
    c.argv.insert(c.argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  };
  r.go();
  EXPECT_EQ(r.status.code, 3);
  expect_one_line(r, "Permission denied");
  EXPECT_EQ(std::distance(fs::directory_iterator(r.snapshots), fs::directory_iterator()), 1);
  EXPECT_EQ(slurp(r.snapshots / "001.txt"), "an earlier run");
  EXPECT_EQ(r.out, HostileRun("gielda", kGielda).go().out);  // the game went on to its end
}

TEST(HostileSnapshots, PlantedLinksAndLeftoversNeitherLeadNorStay) {
  const fs::path outside = fresh("outside");
  std::ofstream(outside / "victim") << "keep";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    int status;
    const char* error;
    std::vector<std::string> untouched;
  };
  const Case cases[] = {
      {"a symbolic link where 001.txt goes",
       [&](const fs::path& d) { fs::create_symlink(outside / "victim", d / "001.txt"); },
       0,
       "",
       {}},
      {"a directory where 002.txt goes",
       [](const fs::path& d) { fs::create_directory(d / "002.txt"); },
       3,
       "002.txt: Is a directory",
       {"002.txt"}},
      {"an earlier run's snapshots beside other files",
       [](const fs::path& d) {
         for (const char* name : {"002.png", "003.txt", "003.attr", "099.png", ".symulacje-004.png.1-0.tmp",
                                  "notes.txt", "1234.txt", "01.png", "002.png.old"})
           std::ofstream(d / name) << "earlier";
       },
       0,
       "",
       {"notes.txt", "1234.txt", "01.png", "002.png.old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileRun r("gielda", kGielda, fresh("planted"));
    c.plant(r.snapshots);
    r.go();
    EXPECT_EQ(r.status.code, c.status);
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
    } else {
      expect_one_line(r, c.error);
    }
    // This run's snapshots (the key wait and the exit) and nothing else of its kind.
    expect_complete_snapshots(r.snapshots, c.untouched);
    for (const auto& name : c.untouched) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(r.snapshots / name))) << name;
      if (fs::is_regular_file(r.snapshots / name)) {
        EXPECT_EQ(slurp(r.snapshots / name), "earlier") << name;
      }
    }
    for (const char* name : {"001.txt", "001.attr", "002.attr"}) EXPECT_TRUE(fs::exists(r.snapshots / name)) << name;
    EXPECT_FALSE(fs::exists(r.snapshots / "003.txt"));
    EXPECT_EQ(slurp(outside / "victim"), "keep");
  }
}

TEST(HostileSnapshots, ASecondRunIntoADirectoryInUseStopsAtStart) {
  // The first run waits at a key for as long as the test holds its input.
  Command first;
  first.argv = program_command("layer_probe");
  first.input = Stream::pipe();
  first.output = Stream::null();
  const fs::path directory = fresh("shared");
  first.environment = {
      {"SYMULACJE_DEVICE", "headless"}, {"SYMULACJE_SNAPSHOTS", directory.string()}, {"LAYER_PROBE", "colours"}};
  ChildProcess waiting(first);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(directory / "001.attr") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(directory / "001.attr"));
  HostileRun second("gielda", kGielda, directory);
  second.go();
  waiting.close_input();
  const auto first_status = waiting.wait(std::chrono::seconds(20));
  EXPECT_EQ(second.status.code, 2);
  expect_one_line(second, "in use");
  EXPECT_EQ(second.out, "");
  ASSERT_TRUE(first_status);
  EXPECT_EQ(first_status->code, 0);
  // Only the first run's snapshots: its key wait and its exit.
  EXPECT_EQ(expect_complete_snapshots(directory), 4);
  EXPECT_NE(slurp(directory / "002.txt").find("yellow on blue"), std::string::npos);
}

// A terminal run's messages come once the terminal is the user's again, on
// the normal screen: after the bytes that leave the alternate screen, or
// before the run takes the terminal at all.
TEST(HostileSnapshots, ATerminalRunSaysWhatFailedOnTheNormalScreen) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("this test runs the program in a terminal here");
  const fs::path file = fresh("not-a-directory") / "a-file";
  std::ofstream(file) << "";
  struct Case {
    const char* name;
    std::function<fs::path()> directory;
    int status;
    std::string message;
  };
  const fs::path planted = fresh("planted-terminal");
  fs::create_directory(planted / "001.txt");
  const Case cases[] = {
      {"a snapshot that fails at the key wait", [&] { return planted; }, 3,
       "gielda: cannot write the snapshot " + (planted / "001.txt").string() + ": Is a directory"},
      {"a snapshot directory that cannot be made", [&] { return file; }, 2,
       "gielda: cannot make the snapshot directory " + file.string() + ": Not a directory"},
  };
  // One case's failed assertion ends that case only.
  const auto check = [](const Case& c) {
    SCOPED_TRACE(c.name);
    Command command;
    command.argv = program_command("gielda");
    command.terminal = symulacje::testing::TerminalSize{};
    command.environment = {{"SYMULACJE_DEVICE", "terminal"},
                           {"SYMULACJE_SNAPSHOTS", c.directory().string()},
                           {"TERM", "xterm-256color"},
                           {"DISPLAY", std::nullopt}};
    ChildProcess run(command);
    const std::string typed = "A\r100\r10\rB\r50\r20\rC\r20\r30\r10\r1\r\r";
    ASSERT_EQ(::write(run.input(), typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string shown;
    for (;;) {
      pollfd p{run.output(), POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(run.output(), buffer, sizeof buffer);
      if (n <= 0) break;  // EIO: the program and its terminal are gone
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    const auto status = run.wait(std::chrono::seconds(20));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, c.status);
    const auto message = shown.find(c.message);
    ASSERT_NE(message, std::string::npos) << shown;
    const auto left = shown.rfind("\x1b[?1049l");
    if (left != std::string::npos) {
      EXPECT_GT(message, left);
    }
    EXPECT_EQ(shown.find("\x1b[?1049h", message), std::string::npos);
  };
  for (const Case& c : cases) check(c);
}

// ---------------------------------------------------------------------------
// Settings

TEST(HostileSettings, AValueWithControlCharactersIsQuotedEscapedOnOneLine) {
  const fs::path file = fresh("settings") / "a-file";
  std::ofstream(file) << "";
  const Environment cases[] = {
      {{"SYMULACJE_DEVICE",
        "tty\n\x1b[2J\xc2\x9b"
        "1m\xff"}},
      {{"SYMULACJE_SNAPSHOTS", file.string() + "/shots\n\x1b]0;title\x07"}},
  };
  for (const Environment& env : cases) {
    SCOPED_TRACE(env[0].first);
    HostileRun r("stopnie", "5\n\n");
    r.env = env;
    r.go();
    EXPECT_EQ(r.status.code, 2);
    EXPECT_EQ(r.out, "");
    expect_one_line(r, "\\n\\x1b");
    // No byte the terminal would take as a command.
    for (char ch : r.err.substr(0, r.err.size() - 1)) {
      const auto c = static_cast<unsigned char>(ch);
      EXPECT_TRUE(c >= 0x20 && c != 0x7f) << int{c};
    }
    EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos);
    EXPECT_EQ(r.err.find('\xff'), std::string::npos);
  }
}

}  // namespace
