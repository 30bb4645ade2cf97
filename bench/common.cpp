/*
 * Holds the helpers the row files build on: child environments, small statistics, text for table
 * cells, the table printer and the worked example inputs. A headless run layers its settings over
 * a cleaned environment, feeds a program its whole input and returns time, status, error text and
 * output size. Rows measured elsewhere end up in the printer, which needs them all at once to size
 * its columns.
 */
#include "bench/common.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

#include "generated/program_names.hpp"

namespace symulacje::bench {

// Removing the display and terminal variables keeps a child from picking a device or picture
// format because of where the harness was started. TERM alone is given a fixed value.
Environment base_environment() {
  return {{"SYMULACJE_DEVICE", std::nullopt}, {"SYMULACJE_SNAPSHOTS", std::nullopt},
          {"SYMULACJE_CLOCK", std::nullopt},  {"SYMULACJE_PICTURES", std::nullopt},
          {"DISPLAY", std::nullopt},          {"WAYLAND_DISPLAY", std::nullopt},
          {"COLORTERM", std::nullopt},        {"TERM", "xterm-256color"},
          {"KITTY_WINDOW_ID", std::nullopt},  {"TMUX", std::nullopt}};
}

// Additions go to the end and nothing is replaced, so a name can occur twice. Callers count on the
// later entry winning: the base removes SYMULACJE_DEVICE and run_whole then sets it to "headless".
Environment with(Environment env, const Environment& more) {
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Works on its own copy, so the caller's order is kept. An even count averages the middle two: 4,
// 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. An empty list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Line ends at the back go first, so "a\n" becomes "a", while "a\nb\n" becomes "a ..." to show
// that something was cut.
std::string one_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto newline = text.find('\n');
  if (newline != std::string::npos) text = text.substr(0, newline) + " ...";
  return text;
}

void progress(const std::string& what) { std::cerr << "bench: " << what << std::endl; }

// The order of `messages` decides when several occur. The result starts at the message itself,
// dropping whatever stood before it on the line.
std::optional<std::string> missing_device(const std::string& err, const std::vector<std::string>& messages) {
  for (const auto& m : messages)
    if (err.find(m) != std::string::npos) return one_line(err.substr(err.find(m)));
  return std::nullopt;
}

// The verdict stays empty because nothing was measured, so the row reads neither as met nor as
// missed.
Row unavailable(std::string measurement, std::string goal, const std::string& why) {
  return {std::move(measurement), "not available (" + why + ")", std::move(goal), "", ""};
}

void print_table(const std::vector<Row>& rows) {
  const std::vector<std::string> head = {"measurement", "result", "goal", "", "detail"};
  std::vector<std::size_t> width(head.size());
  // The cells must stay in the order of `head`, since widths and headings are matched to them by
  // position.
  auto cells = [](const Row& r) {
    return std::vector<std::string>{r.measurement, r.result, r.goal, r.verdict, r.detail};
  };
  // Widths in characters, not bytes: the goals hold "≥" and "≤".
  auto length = [](const std::string& s) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "≥ 0.9" is 7
    // bytes but 5 characters.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  for (std::size_t i = 0; i < head.size(); ++i) width[i] = length(head[i]);
  for (const auto& r : rows) {
    const auto c = cells(r);
    for (std::size_t i = 0; i < c.size(); ++i) width[i] = std::max(width[i], length(c[i]));
  }
  auto line = [&](const std::vector<std::string>& c) {
    std::string s = "|";
    for (std::size_t i = 0; i < c.size(); ++i) s += " " + c[i] + std::string(width[i] - length(c[i]), ' ') + " |";
    std::cout << s << "\n";
  };
  line(head);
  std::string rule = "|";
  // The two extra dashes cover the space on each side of a cell: a column 6 wide gets 8.
  for (std::size_t w : width) rule += std::string(w + 2, '-') + "|";
  std::cout << rule << "\n";
  for (const auto& r : rows) line(cells(r));
}

std::string machine_line() {
  std::string model = "unknown CPU";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      // Skips the colon and the space after it. The first processor's name stands for all of them,
      // and a system whose cpuinfo has no such line keeps "unknown CPU".
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  utsname names{};
  ::uname(&names);
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
  return std::string(date) + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs (nproc), " + model +
         ", Linux " + names.release + ", g++ " + __VERSION__;
}

// Returns a copy, so callers may change it freely. An unknown program gets its name with empty
// input and no settings, not an error.
Example worked_example(std::string_view program) {
  static const Example examples[] = {
      {"gielda", "A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n", {}},
      {"kursy", "100\n10\n50\n20\n20\n30\n6\n1\n\n\n", {{"SYMULACJE_CLOCK", "0"}}},
      {"notowania", "100\n10\n50\n20\n20\n30\n6\n\n", {}},
      {"harmonogram", "2\n4\n30\n50\n40\n50\n\n", {}},
      {"procesy", "2\n4\n30\n50\n40\n50\n\n\n", {}},
      {"orbita", "320\n240\n1000000\n420\n240\n0\n1\n0\n1\nab", {}},
      {"stopnie", "4\n\n", {}},
      {"staz", "60\n\n", {}},
  };
  for (const Example& example : examples)
    if (example.program == program) return example;
  return {std::string(program), "", {}};
}

std::vector<Example> worked_examples() {
  std::vector<Example> all;
  for (const char* program : kProgramNames) all.push_back(worked_example(program));
  return all;
}

// The caller's settings come last and can override the headless device. All input is written
// before it is closed, which works for long output too because the child's reader thread is
// already draining.
WholeRun run_whole(const std::string& path, const std::string& input, const Environment& env) {
  Child child(Launch{path, with(with(base_environment(), {{"SYMULACJE_DEVICE", "headless"}}), env), false});
  child.write(input);
  child.close_input();
  const Exit e = child.wait(30s);
  // A run ended by a signal, including one killed after 30 seconds, is reported as -1, so checking
  // for status 0 is enough. The output size is final because wait() has joined the reader.
  return {seconds(e.at - child.started()), e.signal ? -1 : e.status, child.error_output(), child.output_size()};
}

}  // namespace symulacje::bench
