/*
 * Runs a built program on scripted input and reads back what it left behind. run_program leads to
 * run_program_with_arguments, which puts the launcher, if there is one, before the program, names
 * a new snapshot directory in the environment and leaves the run to run_to_end. RunResult keeps
 * the output and only the path of the snapshots; its methods read the numbered files on each call,
 * text from .txt, attributes from .attr and pictures from .png, so the directory must still exist
 * when a test looks.
 */
#include "support/program_run.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "support/child_process.hpp"

#ifndef SYMULACJE_BIN_DIR
#error "SYMULACJE_BIN_DIR must name the directory of the built programs"
#endif

namespace symulacje::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("no file " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path fresh_directory() {
  // The process id separates test processes running side by side, the atomic counter the calls
  // within one. What an earlier process with the same id left is removed below.
  static std::atomic<int> counter{0};
  const auto base = std::filesystem::temp_directory_path() /
                    ("symulacje-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  return base;
}

// Zero padding makes the sorted file names follow the snapshot order: 7 gives "007.png", ahead of
// "010.png".
std::string snapshot_name(int n, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d.%s", n, extension);
  return name;
}

// The launcher's first word as a path, looked up in PATH before any fork,
// so that the child only has to exec.
std::string executable_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  // A name found nowhere is returned unchanged, so the failure shows when the command is started.
  return name;
}

}  // namespace

std::filesystem::path program_directory() {
  const char* directory = std::getenv("SYMULACJE_TEST_PROGRAMS");
  // A variable set to nothing counts as unset.
  return directory && *directory ? directory : SYMULACJE_BIN_DIR;
}

// Copies the programs and all the libsymulacje_*.so libraries except `module` into a directory of
// their own. `module` is compared with the whole file name, so it needs its prefix and ".so".
ProgramsWithout::ProgramsWithout(const std::string& module, const std::vector<std::string>& programs) {
  static int made = 0;
  directory_ = std::filesystem::temp_directory_path() /
               ("symulacje-without-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
  const auto copy = std::filesystem::copy_options::overwrite_existing;
  for (const std::string& program : programs)
    std::filesystem::copy_file(program_directory() / program, directory_ / program, copy);
  for (const auto& entry : std::filesystem::directory_iterator(program_directory())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("libsymulacje_") && name.ends_with(".so") && name != module)
      std::filesystem::copy_file(entry.path(), directory_ / name, copy);
  }
}

// The copies go with the object, so it must outlive the runs that use them.
ProgramsWithout::~ProgramsWithout() { std::filesystem::remove_all(directory_); }

// Splits at white space with no regard to quotes: "nice -n 5" gives three words. Unset or blank
// gives an empty list, meaning no launcher.
std::vector<std::string> launcher() {
  std::vector<std::string> words;
  std::istringstream in(std::getenv("SYMULACJE_TEST_LAUNCHER") ? std::getenv("SYMULACJE_TEST_LAUNCHER") : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool under_launcher() { return !launcher().empty(); }

std::vector<std::string> program_command(const std::string& program) {
  std::vector<std::string> command = launcher();
  command.push_back(program_directory() / program);
  // The front is the launcher's first word, or the program itself when there is no launcher;
  // anything with a slash comes back as it is.
  command.front() = executable_path(command.front());
  return command;
}

std::string not_installed(std::initializer_list<const char*> programs) {
  std::string missing;
  for (const char* program : programs)
    if (find_on_path(program).empty()) missing += (missing.empty() ? "" : ", ") + std::string(program);
  return missing;
}

std::string asan_options_with(const std::string& more) {
  const char* given = std::getenv("ASAN_OPTIONS");
  // Options already in the environment are kept, joined to the new ones by the colon that
  // separates them.
  return given != nullptr && *given != '\0' ? std::string(given) + ":" + more : more;
}

// Empty for root, otherwise the reason for a skip. With CI=true the test also fails, since a skip
// there could go unnoticed.
std::string not_root(const char* why) {
  if (::geteuid() == 0) return {};
  const std::string reason = std::string("needs root (") + why + ")";
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << reason << ", and CI=true allows no skip";
  return reason;
}

std::vector<std::string> RunResult::snapshot_files() const {
  std::vector<std::string> names;
  // fresh_directory makes only the parent, so a run without snapshots may leave no such directory.
  if (!std::filesystem::exists(snapshots)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(snapshots)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

int RunResult::snapshot_count() const {
  int count = 0;
  // The highest number counts, not the number of files, as one snapshot can have several: 001.txt,
  // 001.attr and 002.png give 2. atoi stops at the dot.
  for (const auto& name : snapshot_files()) count = std::max(count, std::atoi(name.c_str()));
  return count;
}

bool RunResult::is_graphics(int n) const { return std::filesystem::exists(snapshots / snapshot_name(n, "png")); }

std::vector<std::string> RunResult::rows(int n) const {
  std::vector<std::string> rows;
  std::istringstream in(read_file(snapshots / snapshot_name(n, "txt")));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

std::vector<std::vector<std::uint8_t>> RunResult::attributes(int n) const {
  std::vector<std::vector<std::uint8_t>> rows;
  std::istringstream in(read_file(snapshots / snapshot_name(n, "attr")));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::uint8_t> row;
    // Each cell is two hexadecimal digits: "1e07" becomes 0x1E and 0x07. A single character left
    // at the end is ignored.
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
      row.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    rows.push_back(row);
  }
  return rows;
}

Image RunResult::image(int n) const { return read_png(snapshots / snapshot_name(n, "png")); }

// Pixels stay palette indices, so tests can compare them directly with colour numbers.
Image read_png(const std::filesystem::path& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw std::runtime_error("no file " + path.string());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value, so the failure of any later
  // call ends in this branch.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("bad PNG " + path.string());
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  Image image;
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  // The buffer below has one byte a pixel, and other formats could need more bytes for a row than
  // it allows.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("not an 8-bit indexed PNG: " + path.string());
  }
  png_colorp palette = nullptr;
  int colours = 0;
  if (png_get_PLTE(png, info, &palette, &colours) == PNG_INFO_PLTE)
    for (int i = 0; i < colours; ++i) image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  // Row y starts at y * width: in a picture 640 wide, row 2 begins at 1280.
  for (int y = 0; y < image.height; ++y) png_read_row(png, image.pixels.data() + y * image.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

std::string trimmed(const std::string& row) {
  const auto end = row.find_last_not_of(' ');
  // A row of nothing but spaces becomes empty; leading spaces stay, so columns keep their
  // positions.
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

std::vector<std::string> screen(const RunResult& r, int n) {
  std::vector<std::string> rows;
  for (const auto& row : r.rows(n)) rows.push_back(trimmed(row));
  return rows;
}

RunResult run_program(const std::string& program, std::string_view input, const Environment& env,
                      int time_limit_seconds) {
  return run_program_with_arguments(program, {}, input, env, time_limit_seconds);
}

RunResult run_program_with_arguments(const std::string& program, const std::vector<std::string>& arguments,
                                     std::string_view input, const Environment& env, int time_limit_seconds) {
  RunResult result;
  result.snapshots = fresh_directory() / "snapshots";

  Command command;
  command.argv = program_command(program);
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  command.error = Stream::pipe();
  // A default is added only for a variable the test does not name, because environment_for appends
  // every entry and the child would otherwise get the name twice.
  const auto given = [&](std::string_view name) {
    for (const auto& e : env)
      if (e.first == name) return true;
    return false;
  };
  // Every run is scripted and reproducible unless the test says otherwise.
  if (!given("SYMULACJE_DEVICE")) command.environment.emplace_back("SYMULACJE_DEVICE", "headless");
  // result.snapshots does not follow a directory the test names itself.
  if (!given("SYMULACJE_SNAPSHOTS")) command.environment.emplace_back("SYMULACJE_SNAPSHOTS", result.snapshots.string());
  // No value means removal, so a clock setting inherited from the caller's shell does not reach
  // the program.
  if (!given("SYMULACJE_CLOCK")) command.environment.emplace_back("SYMULACJE_CLOCK", std::nullopt);
  for (const auto& [name, value] : env) command.environment.emplace_back(name, value);
  Completed done = run_to_end(command, input, std::chrono::seconds(time_limit_seconds));
  // This is -1 after a signal or a timeout.
  result.exit_code = done.status.code;
  result.timed_out = done.timed_out;
  result.out = std::move(done.out);
  result.err = std::move(done.err);
  // Under the sanitizer build every run is checked: a report fails the test
  // whatever the test itself expects.
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (result.err.find(marker) != std::string::npos)
      ADD_FAILURE() << program << " reported a sanitizer error:\n" << result.err;
  // An overlong run fails the test by itself, even if the test never looks at timed_out.
  if (result.timed_out) ADD_FAILURE() << program << " did not end within " << time_limit_seconds << " s";
  return result;
}

}  // namespace symulacje::testing
