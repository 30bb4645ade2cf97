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
#include <map>
#include <optional>
#include <regex>
#include <set>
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
  SYMULACJE_SKIP_UNLESS_ROOT("to mount a small file system");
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
  SYMULACJE_SKIP_UNLESS_ROOT("to run as another user");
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
         for (const char* name :
              {"002.png", "003.txt", "003.attr", "099.png", ".symulacje-004.png.1-0.tmp", "1000.txt", "12345.attr",
               ".symulacje-1000.png.1-0.tmp", "notes.txt", "01.png", "002.png.old", "1000.txt~", "1o00.txt"})
           std::ofstream(d / name) << "earlier";
       },
       0,
       "",
       {"notes.txt", "01.png", "002.png.old", "1000.txt~", "1o00.txt"}},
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

// Past 999 the numbers simply grow, and the next run's cleanup takes those
// too: a directory on tmpfs, so that a thousand synced snapshots are quick.
TEST(HostileSnapshots, NumbersGrowPast999AndTheNextRunRemovesThemAll) {
  const fs::path shm = "/dev/shm";
  const fs::path directory =
      fs::exists(shm) ? shm / ("symulacje-hostile-" + std::to_string(::getpid())) : fresh("past-999");
  fs::remove_all(directory);
  // A key wait for each key: 1001 keys and the end of input, then the exit.
  HostileRun many("layer_probe", std::string(1001, 'x'), directory);
  many.env = {{"LAYER_PROBE", "key-waits"}};
  many.go();
  EXPECT_EQ(many.status.code, 0) << many.err;
  EXPECT_EQ(many.err, "");
  for (const char* name : {"999.txt", "1000.txt", "1000.attr", "1003.txt"})
    EXPECT_TRUE(fs::exists(directory / name)) << name;
  EXPECT_FALSE(fs::exists(directory / "1004.txt"));
  EXPECT_FALSE(fs::exists(directory / "0999.txt"));
  HostileRun few("layer_probe", "x", directory);
  few.env = {{"LAYER_PROBE", "key-waits"}};
  few.go();
  EXPECT_EQ(few.status.code, 0) << few.err;
  EXPECT_EQ(expect_complete_snapshots(directory), 6);  // 001 to 003
  fs::remove_all(directory);
}

// A listing that fails part way (EIO from a failing disk) or cannot start
// (no descriptor left) would leave earlier snapshots beside this run's as
// if they were its own: a snapshot failure, said with the real reason.
TEST(HostileSnapshots, ADirectoryThatCannotBeListedIsASnapshotFailureNamingWhy) {
  struct Case {
    const char* name;
    Prepare prepare;
    const char* error;
  };
  const Case cases[] = {
    {"every listing fails with EIO",
     [](Command& c, HostileRun&) {
       c.environment.emplace_back("LD_PRELOAD", SYMULACJE_FAILING_READDIR);
       c.environment.emplace_back("ASAN_OPTIONS", symulacje::testing::asan_options_with("verify_asan_link_order=0"));
     },
     "Input/output error"},
#if !defined(__SANITIZE_ADDRESS__)
    // Standard input, output and error, and the directory itself (what the
    // test's own runner lets the run inherit is closed first). The
    // sanitizers' checks need descriptors of their own (a pipe), which such
    // a run cannot give them.
    {"no descriptor left to list it with",
     [](Command& c, HostileRun&) {
       c.argv.insert(c.argv.begin(),
                     {"bash", "-c",
                      "for fd in /proc/self/fd/*; do n=${fd##*/}; ((n > 2)) && eval \"exec $n>&-\"; done\n"
                      "ulimit -n 4\nexec \"$@\"",
                      "bash"});
     },
     "Too many open files"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileRun r("stopnie", "4\n\n");
    r.prepare = c.prepare;
    r.go();
    EXPECT_EQ(r.status.code, 3);
    expect_one_line(r, "stopnie: cannot list the snapshot directory " + r.snapshots.string() + ": " + c.error);
    EXPECT_EQ(r.out, HostileRun("stopnie", "4\n\n").go().out);  // the run went on to its end
  }
}

// ---------------------------------------------------------------------------
// Crashes of the machine

// The name of each file a run renames, whether it was synced (as its
// temporary) before, and where in the trace the directory was synced.
TEST(HostileSnapshots, EachFileIsSyncedBeforeItsRenameAndTheDirectoryOnceAfterThemAll) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("strace follows the program itself here");
  SYMULACJE_SKIP_WITHOUT("strace");
  const fs::path directory = fresh("traced");
  // An earlier run's snapshot: its removal changes the directory too.
  std::ofstream(directory / "007.txt") << "earlier";
  const fs::path log = fresh("trace") / "strace.log";
  Command c;
  c.argv = {"strace", "-f",         "-qq", "-y",
            "-o",     log.string(), "-e",  "trace=fsync,fdatasync,rename,renameat,renameat2,unlinkat"};
  for (const std::string& word : program_command("harmonogram")) c.argv.push_back(word);
  c.environment = {{"SYMULACJE_DEVICE", "headless"},
                   {"SYMULACJE_SNAPSHOTS", directory.string()},
                   {"ASAN_OPTIONS", symulacje::testing::asan_options_with("detect_leaks=0")}};
  c.error = Stream::pipe();
  const auto run = symulacje::testing::run_to_end(c, kHarmonogram, std::chrono::seconds(60));
  ASSERT_EQ(run.status.code, 0) << run.err;

  const std::regex sync(R"re(f(?:data)?sync\(\d+<([^>]*)>\) = 0)re");
  const std::regex rename(R"re(rename(?:at2?)?\(\d+<[^>]*>, "([^"]*)", \d+<[^>]*>, "([^"]*)")re");
  const std::regex removal(R"re(unlinkat\(\d+<[^>]*>, "([^"]*)", 0\) = 0)re");
  std::map<std::string, int> synced;  // file name (a temporary's) -> line
  std::vector<int> directory_synced;
  std::map<std::string, std::pair<std::string, int>> renamed;  // final name -> temporary, line
  int last_change = -1;
  std::istringstream lines(slurp(log));
  int at = 0;
  for (std::string line; std::getline(lines, line); ++at) {
    std::smatch m;
    if (std::regex_search(line, m, sync)) {
      const fs::path path = m[1].str();
      if (path == directory)
        directory_synced.push_back(at);
      else if (path.parent_path() == directory)
        synced[path.filename()] = at;
    } else if (std::regex_search(line, m, rename) && line.ends_with("= 0")) {
      renamed[m[2]] = {m[1], at};
      last_change = at;
    } else if (std::regex_search(line, m, removal)) {
      last_change = at;
    }
  }
  const std::set<std::string> taken = {"001.txt", "001.attr", "002.png", "003.txt", "003.attr"};
  std::set<std::string> names;
  for (const auto& [name, from] : renamed) {
    names.insert(name);
    const auto sync_line = synced.find(from.first);
    ASSERT_NE(sync_line, synced.end()) << name << " was never synced before its rename";
    EXPECT_LT(sync_line->second, from.second) << name << " was synced after its rename";
  }
  EXPECT_EQ(names, taken);
  ASSERT_EQ(directory_synced.size(), 1u) << slurp(log);
  EXPECT_GT(directory_synced[0], last_change) << "the directory was synced before its last change";
  EXPECT_FALSE(fs::exists(directory / "007.txt"));
}

// A machine that stops mid-run (the disk image copied as it stands, the
// file system recovered from its journal and checked): every snapshot name
// there holds all its bytes.
TEST(HostileSnapshots, AMachineThatStopsMidRunLeavesOnlyWholeSnapshots) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the test mounts a file system for the program here");
  SYMULACJE_SKIP_UNLESS_ROOT("to mount a file system image");
  SYMULACJE_SKIP_WITHOUT("mkfs.ext4", "mount", "umount", "e2fsck", "debugfs");
  const fs::path base = fresh("machine");
  const fs::path image = base / "disk.img", copy = base / "copy.img", mounted = base / "mounted",
                 recovered = base / "recovered";
  fs::create_directories(mounted);
  fs::create_directories(recovered);
  std::ofstream(image, std::ios::binary).close();
  fs::resize_file(image, 32u << 20);
  const auto tool = [](std::vector<std::string> argv) {
    Command c;
    c.argv = std::move(argv);
    c.error = Stream::pipe();
    const auto done = symulacje::testing::run_to_end(c, "", std::chrono::seconds(60));
    EXPECT_FALSE(done.timed_out) << c.argv[0];
    return done;
  };
  ASSERT_EQ(tool({"mkfs.ext4", "-q", "-F", image.string()}).status.code, 0);
  const auto mount = tool({"mount", "-o", "loop", image.string(), mounted.string()});
  ASSERT_EQ(mount.status.code, 0) << mount.err;
  // Unmounted (which lets the loop device go) and the images removed, however the test ends.
  struct Unmount {
    fs::path path, base;
    ~Unmount() {
      ::umount(path.c_str());
      std::error_code ignored;
      fs::remove_all(base, ignored);
    }
  } unmount{mounted, base};

  const fs::path snapshots = mounted / "shots";
  Command c;
  c.argv = program_command("harmonogram");
  c.input = Stream::pipe();
  c.output = Stream::null();
  c.environment = {{"SYMULACJE_DEVICE", "headless"}, {"SYMULACJE_SNAPSHOTS", snapshots.string()}};
  ChildProcess run(c);
  // Up to the chart's key wait, where 001.txt, 001.attr and 002.png are taken.
  const std::string typed = kHarmonogram.substr(0, kHarmonogram.size() - 1);
  ASSERT_EQ(::write(run.input(), typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(snapshots / "002.png") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(snapshots / "002.png"));
  // Another file synced on the same disk commits the journal, and with it
  // every name the run has given so far, but not its unsynced bytes.
  {
    const fs::path other = mounted / "other";
    const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "x", 1), 1);
    EXPECT_EQ(::fsync(fd), 0);
    ::close(fd);
  }
  fs::copy_file(image, copy);
  run.close_input();
  const auto status = run.wait(std::chrono::seconds(20));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);

  // As a machine starting again would: the journal replayed, then a check
  // that finds nothing to repair.
  const auto replay = tool({"e2fsck", "-E", "journal_only", "-y", copy.string()});
  EXPECT_LE(replay.status.code, 1) << replay.err;
  const auto check = tool({"e2fsck", "-f", "-n", copy.string()});
  EXPECT_EQ(check.status.code, 0) << check.err;
  const auto dump = tool({"debugfs", "-R", "rdump /shots " + recovered.string(), copy.string()});
  ASSERT_EQ(dump.status.code, 0) << dump.err;
  ASSERT_TRUE(fs::exists(recovered / "shots"));
  EXPECT_EQ(expect_complete_snapshots(recovered / "shots"), 3);
}

// ---------------------------------------------------------------------------
// Limits

// SIGXFSZ would kill the run mid-write (and leave a temporary behind); the
// write fails instead, and takes the way any failed write takes.
TEST(HostileLimits, AFileSizeLimitFailsTheWriteAndTheRunSaysSo) {
  std::string long_dialogue;
  for (int i = 0; i < 100; ++i) long_dialogue += "0\n";  // each refused, and asked again
  long_dialogue += kHarmonogram;
  struct Case {
    const char* name;
    bool transcript_to_file;
    const char* error;
  };
  const Case cases[] = {
      {"the transcript, standard output a file", true, "harmonogram: cannot write to standard output: File too large"},
      {"the snapshots", false, "harmonogram: cannot write the snapshot "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileRun r("harmonogram", long_dialogue);
    const fs::path transcript = fresh("transcript") / "out.txt";
    r.prepare = [&](Command& command, HostileRun& run) {
      if (c.transcript_to_file) {
        command.output = Stream::to_file(transcript);
        for (auto& [name, value] : command.environment)
          if (name == "SYMULACJE_SNAPSHOTS") value.reset();
      }
      in_shell("ulimit -f 1")(command, run);
    };
    r.go();
    EXPECT_EQ(r.status.code, 3);
    EXPECT_EQ(r.status.signal, 0);
    expect_one_line(r, c.error);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    // Every snapshot is larger than the limit: none is there, whole or not.
    if (!c.transcript_to_file) {
      EXPECT_EQ(expect_complete_snapshots(r.snapshots), 0);
      EXPECT_EQ(r.out, HostileRun("harmonogram", long_dialogue).go().out);
    }
  }
}

// Under limits on the address space from too small to start to enough,
// every run ends in order: at start with status 2, later with 4, or
// normally; never by a signal or an abort, and never with a library's own
// words. A PNG module that cannot be mapped is a snapshot that cannot be
// written (3). Each snapshot left is whole.
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's own memory is far past any such limit
TEST(HostileLimits, MemoryThatRunsOutEndsTheRunInOrderAtEveryLimit) {
  SYMULACJE_SKIP_WITHOUT("prlimit");
  int ran_out = 0, ended = 0;
  for (long limit = 6'000'000; limit <= 12'000'000; limit += 250'000) {
    const std::string what = "address space " + std::to_string(limit);
    SCOPED_TRACE(what);
    HostileRun r("harmonogram", kHarmonogram);
    r.prepare = [limit](Command& c, HostileRun&) {
      c.argv.insert(c.argv.begin(), {"prlimit", "--as=" + std::to_string(limit)});
    };
    r.go();
    EXPECT_EQ(r.status.signal, 0);
    // The loader could not map the program: no run of ours at all.
    if (r.status.code == 127) continue;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(line.starts_with("harmonogram: ")) << line;
    expect_complete_snapshots(r.snapshots);
    if (r.status.code == 0) {
      ++ended;
      EXPECT_EQ(r.err, "");
    } else if (r.status.code == 4) {
      ++ran_out;
      EXPECT_NE(r.err.find("harmonogram: out of memory\n"), std::string::npos) << r.err;
    } else if (r.status.code == 3) {
      expect_one_line(r, "harmonogram: cannot load the PNG module: ");
    } else {
      EXPECT_EQ(r.status.code, 2);
      EXPECT_EQ(r.err, "harmonogram: not enough memory to start\n");
    }
  }
  EXPECT_GT(ran_out, 0) << "no limit let the run start and then ran out";
  EXPECT_GT(ended, 0) << "no limit was enough";
}
#endif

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

// The name a message starts with is the program's: escaped as any value a
// message quotes, and its own file name when it was started without one.
TEST(HostileSettings, TheProgramsNameInAMessageIsEscapedOrItsOwn) {
  struct Case {
    const char* name;
    std::optional<std::string> argv0;
    bool no_arguments;
    std::string starts;
  };
  const Case cases[] = {
      {"a name of two lines and a command", std::string("x\ny\x1b[2J"), false, "x\\ny\\x1b[2J: "},
      {"an empty name", std::string(), false, "stopnie: "},
      {"no arguments at all", std::nullopt, true, "stopnie: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileRun r("stopnie", "5\n\n");
    r.env = {{"SYMULACJE_DEVICE", "nowhere"}};
    r.prepare = [&](Command& command, HostileRun&) {
      command.argv0 = c.argv0;
      command.no_arguments = c.no_arguments;
    };
    r.go();
    EXPECT_EQ(r.status.code, 2);
    expect_one_line(r, "SYMULACJE_DEVICE");
    EXPECT_TRUE(r.err.starts_with(c.starts)) << r.err;
  }
}

}  // namespace
