// Measures the programs against their limits, side by side in one run, and
// prints one table. The machines this runs on are shared and noisy, so every
// row is a ratio of two things measured close together, or a count that
// does not depend on speed at all.
#include <benchmark/benchmark.h>
#include <png.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bare_flight.hpp"
#include "child.hpp"
#include "xvfb.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using symulacje::bench::bare_flight;
using symulacje::bench::Child;
using symulacje::bench::Clock;
using symulacje::bench::Exit;
using symulacje::bench::FlightEnd;
using symulacje::bench::FlightSetup;
using symulacje::bench::Launch;
using symulacje::bench::wait_until_idle;
using symulacje::bench::Xvfb;
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// ---------------------------------------------------------------------------
// Settings of the run

struct Options {
  std::string bin = SYMULACJE_BIN_DIR;
  std::string trivial = BENCH_TRIVIAL;
  int rounds = 3;  // flights of each kind
  int runs = 20;   // whole runs of each program
  std::string only;  // "flight", "whole" or "terminal": just those rows
  bool wants(const std::string& part) const { return only.empty() || only == part; }
};

// The flight: a slow straight fall from the right edge of the screen onto
// a heavy planet in the middle, with a step small enough for some
// seventeen million passes. The step, 3 * 2^-19, is exact in single
// precision, so the program's reading of the reply and the bare loop's
// constant are the same number.
constexpr FlightSetup kFlight{320, 240, 1000000, 620, 240, 0, 1, 0, 0.0000057220458984375f};
const char* const kFlightReplies[] = {"320", "240", "1000000", "620", "240", "0", "1", "0", "0.0000057220458984375"};
constexpr std::int64_t kPassLimit = 2'000'000'000;

std::string dialogue(const char* const* replies, std::size_t count, const std::string& enter) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += std::string(replies[i]) + enter;
  return s;
}

// Every child starts from the harness's environment without our own
// settings, so that only what a row sets counts.
Environment base_environment() {
  return {{"SYMULACJE_DEVICE", std::nullopt},   {"SYMULACJE_SNAPSHOTS", std::nullopt},
          {"SYMULACJE_CLOCK", std::nullopt},    {"SYMULACJE_PICTURES", std::nullopt},
          {"DISPLAY", std::nullopt},            {"WAYLAND_DISPLAY", std::nullopt},
          {"COLORTERM", std::nullopt},          {"TERM", "xterm-256color"},
          {"KITTY_WINDOW_ID", std::nullopt},    {"TMUX", std::nullopt}};
}

Environment with(Environment env, const Environment& more) {
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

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

std::string one_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto newline = text.find('\n');
  if (newline != std::string::npos) text = text.substr(0, newline) + " ...";
  return text;
}

void progress(const std::string& what) { std::cerr << "bench: " << what << std::endl; }

// ---------------------------------------------------------------------------
// The table

struct Row {
  std::string measurement;
  std::string result;
  std::string goal;
  std::string verdict;  // "met", "MISSED", or empty when nothing was measured
  std::string detail;
};

Row unavailable(std::string measurement, std::string goal, const std::string& why) {
  return {std::move(measurement), "not available (" + why + ")", std::move(goal), "", ""};
}

void print_table(const std::vector<Row>& rows) {
  const std::vector<std::string> head = {"measurement", "result", "goal", "", "detail"};
  std::vector<std::size_t> width(head.size());
  auto cells = [](const Row& r) {
    return std::vector<std::string>{r.measurement, r.result, r.goal, r.verdict, r.detail};
  };
  // Widths in characters, not bytes: the goals hold "≥" and "≤".
  auto length = [](const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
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
  for (std::size_t w : width) rule += std::string(w + 2, '-') + "|";
  std::cout << rule << "\n";
  for (const auto& r : rows) line(cells(r));
}

std::string machine_line() {
  std::string model = "unknown CPU";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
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

// ---------------------------------------------------------------------------
// 1. The flight

FlightEnd g_bare_end;

void bare_flight_benchmark(benchmark::State& state) {
  std::int64_t passes = 0;
  for (auto _ : state) {
    g_bare_end = bare_flight(kFlight, kPassLimit);
    benchmark::DoNotOptimize(g_bare_end);
    passes += g_bare_end.passes;
  }
  state.SetItemsProcessed(passes);
}

// Keeps what Google Benchmark measured instead of printing it.
class KeepRuns : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override { runs_.insert(runs_.end(), runs.begin(), runs.end()); }
  std::vector<Run> take() { return std::exchange(runs_, {}); }

 private:
  std::vector<Run> runs_;
};

// Seconds for one whole bare flight.
double time_bare_flight() {
  KeepRuns keep;
  benchmark::RunSpecifiedBenchmarks(&keep, "^bare_flight");
  const auto runs = keep.take();
  if (runs.empty() || runs.front().error_occurred) return 0;
  return runs.front().real_accumulated_time / static_cast<double>(runs.front().iterations);
}

struct FlightDevice {
  std::string label;
  bool terminal = false;  // in a pseudo-terminal (keys through it)
  Environment env;
  double goal = 0.8;
  std::string unavailable;  // why it cannot run here; empty when it can
  // A line on the program's standard error that says the device was not there.
  std::vector<std::string> missing_messages;
};

struct FlightRun {
  double seconds = 0;
  std::string problem;      // the run went wrong
  std::string unavailable;  // the program said the device is not there
};

std::optional<std::string> missing_device(const std::string& err, const std::vector<std::string>& messages) {
  for (const auto& m : messages)
    if (err.find(m) != std::string::npos) return one_line(err.substr(err.find(m)));
  return std::nullopt;
}

FlightRun fly(const Options& o, const FlightDevice& d, double bare_seconds, const Environment& extra = {}) {
  FlightRun run;
  Child child(Launch{o.bin + "/orbita", with(with(base_environment(), d.env), extra), d.terminal});
  if (d.terminal && !child.wait_for_raw_mode(10s)) {
    run.problem = "the program never took the terminal's keys raw";
    if (const auto m = missing_device(child.error_output(), d.missing_messages)) run.unavailable = *m;
    return run;
  }
  child.write(dialogue(kFlightReplies, std::size(kFlightReplies), d.terminal ? "\r" : "\n"));
  // The input stays open: at its end the flight would stop at its first
  // look at the keyboard. No program does these passes in less than half
  // the bare loop's time.
  const auto end = wait_until_idle(child, std::chrono::nanoseconds(static_cast<std::int64_t>(bare_seconds * 0.5e9)),
                                   300ms, 300s);
  const bool waiting = end && child.running();
  child.write("ab");
  const Exit e = child.wait(20s);
  const std::string err = child.error_output();
  if (const auto m = missing_device(err, d.missing_messages)) {
    run.unavailable = *m;
    return run;
  }
  if (!waiting) {
    run.problem = !end ? "the flight never reached its key wait" : "the program ended before its key wait";
  } else if (e.status != 0) {
    run.problem = "exit status " + std::to_string(e.status) + (e.signal ? ", signal " + std::to_string(e.signal) : "") +
                  (err.empty() ? "" : ": " + one_line(err));
  } else {
    run.seconds = seconds(*end - child.started());
  }
  return run;
}

// The leftmost trajectory pixel of the fall, on row 240 of the picture at
// the first key wait: where the flight really ended.
std::optional<int> leftmost_trajectory_pixel(const fs::path& dir) {
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") pictures.push_back(entry.path());
  std::sort(pictures.begin(), pictures.end());
  if (pictures.empty()) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pictures.front().c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
  const int row = static_cast<int>(kFlight.ys);
  for (int x = 0; x < static_cast<int>(image.width); ++x) {
    const png_byte* p = &pixels[(static_cast<std::size_t>(row) * image.width + static_cast<std::size_t>(x)) * 3];
    if (p[0] == 85 && p[1] == 85 && p[2] == 85) return x;  // dark grey, colour 8
  }
  return std::nullopt;
}

std::vector<Row> flight_rows(const Options& o) {
  std::vector<Row> rows;
  const std::string orbita = o.bin + "/orbita";
  std::vector<FlightDevice> devices;
  devices.push_back({"headless", false, {{"SYMULACJE_DEVICE", "headless"}}, 0.9, "", {}});
  const std::vector<std::string> no_terminal = {"this build has no terminal device"};
  const std::string terminal_missing = BENCH_HAVE_TERMINAL ? "" : "no terminal device in this build";
  devices.push_back({"terminal, half blocks, pty",
                     true,
                     {{"SYMULACJE_DEVICE", "terminal"}, {"SYMULACJE_PICTURES", "blocks"}},
                     0.8,
                     terminal_missing,
                     no_terminal});
  devices.push_back({"terminal, sixel, pty",
                     true,
                     {{"SYMULACJE_DEVICE", "terminal"}, {"SYMULACJE_PICTURES", "sixel"}},
                     0.8,
                     terminal_missing,
                     {"this build has no terminal device", "this build has no sixel pictures"}});
  std::unique_ptr<Xvfb> xvfb;
  std::string window_missing = BENCH_HAVE_WINDOW ? "" : "no window device in this build";
  if (window_missing.empty()) {
    std::string why;
    xvfb = Xvfb::start(why);
    if (!xvfb) window_missing = why;
  }
  devices.push_back({"window, Xvfb",
                     true,
                     {{"SYMULACJE_DEVICE", "window"}, {"DISPLAY", xvfb ? xvfb->display() : ""}},
                     0.8,
                     window_missing,
                     {"this build has no window device", "SYMULACJE_DEVICE=window:"}});

  auto name = [](const FlightDevice& d) { return "1. flight, " + d.label; };
  auto goal = [](const FlightDevice& d) { return "≥ " + fixed(d.goal, 1); };
  if (!fs::exists(orbita)) {
    for (const auto& d : devices) rows.push_back(unavailable(name(d), goal(d), "orbita not built"));
    return rows;
  }

  progress("the bare flight: counting its passes");
  const FlightEnd end = bare_flight(kFlight, kPassLimit);
  const double bare_first = time_bare_flight();

  // Once, untimed: the program's flight ends where the bare loop's does, so
  // both make the same passes.
  {
    progress("checking that orbita's flight ends where the bare loop's does");
    char pattern[] = "/tmp/symulacje-bench-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    const FlightRun check = fly(o, devices[0], bare_first, {{"SYMULACJE_SNAPSHOTS", dir.string()}});
    const auto left = leftmost_trajectory_pixel(dir);
    fs::remove_all(dir);
    const int expected = static_cast<int>(end.last_xs);
    if (!check.problem.empty() || left != expected) {
      const std::string why = !check.problem.empty() ? check.problem
                              : left ? "the program's fall ends at x " + std::to_string(*left) + ", the bare loop's at " +
                                           std::to_string(expected)
                                     : "no picture of the fall";
      for (const auto& d : devices) rows.push_back({name(d), "failed (" + why + ")", goal(d), "", ""});
      return rows;
    }
  }

  std::vector<std::vector<double>> ratios(devices.size()), rates(devices.size());
  std::vector<double> bare_rates;
  std::vector<std::string> problems(devices.size());
  for (std::size_t i = 0; i < devices.size(); ++i) problems[i] = devices[i].unavailable;
  std::vector<bool> device_missing(devices.size());
  for (std::size_t i = 0; i < devices.size(); ++i) device_missing[i] = !devices[i].unavailable.empty();

  for (int round = 1; round <= o.rounds; ++round) {
    progress("flight round " + std::to_string(round) + "/" + std::to_string(o.rounds) + ": bare loop");
    const double bare = time_bare_flight();
    bare_rates.push_back(static_cast<double>(end.passes) / bare);
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (!problems[i].empty()) continue;
      progress("flight round " + std::to_string(round) + ": " + devices[i].label);
      const FlightRun run = fly(o, devices[i], bare);
      if (!run.unavailable.empty()) {
        problems[i] = run.unavailable;
        device_missing[i] = true;
      } else if (!run.problem.empty()) {
        problems[i] = run.problem;
      } else {
        ratios[i].push_back(bare / run.seconds);
        rates[i].push_back(static_cast<double>(end.passes) / run.seconds);
      }
    }
  }

  for (std::size_t i = 0; i < devices.size(); ++i) {
    const FlightDevice& d = devices[i];
    if (!problems[i].empty()) {
      rows.push_back(device_missing[i] ? unavailable(name(d), goal(d), problems[i])
                                       : Row{name(d), "failed (" + problems[i] + ")", goal(d), "", ""});
      continue;
    }
    const double ratio = median(ratios[i]);
    const auto [low, high] = std::minmax_element(ratios[i].begin(), ratios[i].end());
    rows.push_back({name(d), fixed(ratio, 2), goal(d), ratio >= d.goal ? "met" : "MISSED",
                    fixed(median(rates[i]) / 1e6, 1) + " M passes/s vs bare " + fixed(median(bare_rates) / 1e6, 1) +
                        " M/s; " + std::to_string(end.passes) + " passes; rounds " + fixed(*low, 2) + ".." +
                        fixed(*high, 2)});
  }
  return rows;
}

// ---------------------------------------------------------------------------
// 2. and 4. Whole runs and their memory

struct Example {
  std::string program;
  std::string input;
  Environment env;
};

// Each program's worked example, with a key for every key wait.
std::vector<Example> worked_examples() {
  return {
      {"gielda", "A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n", {}},
      {"kursy", "100\n10\n50\n20\n20\n30\n6\n1\n\n\n", {{"SYMULACJE_CLOCK", "0"}}},
      {"notowania", "100\n10\n50\n20\n20\n30\n6\n\n", {}},
      {"harmonogram", "2\n4\n30\n50\n40\n50\n\n", {}},
      {"procesy", "2\n4\n30\n50\n40\n50\n\n\n", {}},
      {"orbita", "320\n240\n1000000\n420\n240\n0\n1\n0\n1\nab", {}},
      {"stopnie", "4\n\n", {}},
      {"staz", "60\n\n", {}},
  };
}

struct WholeRun {
  double seconds = 0;
  long max_rss_kib = 0;
  int status = 0;
  std::string err;
  std::size_t output_bytes = 0;
};

WholeRun run_whole(const std::string& path, const std::string& input, const Environment& env) {
  Child child(Launch{path, with(with(base_environment(), {{"SYMULACJE_DEVICE", "headless"}}), env), false});
  child.write(input);
  child.close_input();
  const Exit e = child.wait(30s);
  return {seconds(e.at - child.started()), e.usage.ru_maxrss, e.signal ? -1 : e.status, child.error_output(),
          child.output_size()};
}

struct WholeRunResults {
  std::vector<Row> times;
  std::vector<Row> memory;
  std::optional<std::size_t> gielda_transcript;
};

WholeRunResults whole_run_rows(const Options& o) {
  WholeRunResults results;
  const auto examples = worked_examples();
  std::vector<std::vector<double>> times(examples.size());
  std::vector<long> peak(examples.size());
  std::vector<std::string> problems(examples.size());
  std::vector<double> trivial_times;
  for (std::size_t i = 0; i < examples.size(); ++i)
    if (!fs::exists(o.bin + "/" + examples[i].program)) problems[i] = "not built";

  progress("whole runs: " + std::to_string(o.runs) + " of each, interleaved");
  // One run of each first, untimed, so that every binary and library is in
  // the page cache before any run counts.
  for (int run = 0; run <= o.runs; ++run) {
    const WholeRun t = run_whole(o.trivial, examples.front().input, {});
    if (run > 0) trivial_times.push_back(t.seconds);
    for (std::size_t i = 0; i < examples.size(); ++i) {
      if (!problems[i].empty()) continue;
      const WholeRun w = run_whole(o.bin + "/" + examples[i].program, examples[i].input, examples[i].env);
      if (w.status != 0) {
        problems[i] = "failed: exit status " + std::to_string(w.status) + (w.err.empty() ? "" : ", " + one_line(w.err));
        continue;
      }
      if (examples[i].program == "gielda") results.gielda_transcript = w.output_bytes;
      peak[i] = std::max(peak[i], w.max_rss_kib);
      if (run > 0) times[i].push_back(w.seconds);
    }
  }
  const double trivial = median(trivial_times);
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const std::string time_name = "2. whole run, " + examples[i].program;
    const std::string memory_name = "4. peak memory, " + examples[i].program;
    if (!problems[i].empty()) {
      const bool missing = problems[i] == "not built";
      results.times.push_back(missing ? unavailable(time_name, "≤ 1.2", problems[i])
                                      : Row{time_name, problems[i], "≤ 1.2", "", ""});
      results.memory.push_back(missing ? unavailable(memory_name, "≤ 8 MiB", problems[i])
                                       : Row{memory_name, problems[i], "≤ 8 MiB", "", ""});
      continue;
    }
    const double ratio = median(times[i]) / trivial;
    results.times.push_back({time_name, fixed(ratio, 2), "≤ 1.2", ratio <= 1.2 ? "met" : "MISSED",
                             "median " + fixed(median(times[i]) * 1e3, 2) + " ms vs trivial " +
                                 fixed(trivial * 1e3, 2) + " ms, " + std::to_string(times[i].size()) + " runs each"});
    const double mib = static_cast<double>(peak[i]) / 1024.0;
    results.memory.push_back({memory_name, fixed(mib, 1) + " MiB", "≤ 8 MiB", mib <= 8.0 ? "met" : "MISSED",
                              "ru_maxrss " + std::to_string(peak[i]) + " KiB, highest of " +
                                  std::to_string(o.runs + 1) + " headless runs"});
  }
  return results;
}

// ---------------------------------------------------------------------------
// 3. Terminal output

struct TerminalRun {
  std::string output;
  std::string problem;
  std::string unavailable;
};

const std::vector<std::string> kNoTerminal = {"this build has no terminal device"};

// A run in a pseudo-terminal: keys typed once the program reads them raw,
// then `more` keys once `wait_for` has shown up after them.
TerminalRun run_in_terminal(const Options& o, const std::string& program, const std::string& keys,
                            const Environment& env, const std::vector<std::string>& missing_messages,
                            const std::vector<std::string>& wait_for = {}, const std::string& more = "") {
  TerminalRun run;
  Child child(Launch{o.bin + "/" + program,
                     with(with(base_environment(), {{"SYMULACJE_DEVICE", "terminal"}}), env), true});
  const bool raw = child.wait_for_raw_mode(10s);
  if (raw) {
    child.write(keys);
    std::size_t at = 0;
    bool seen = true;
    for (const auto& needle : wait_for) {
      const auto found = child.wait_for_output(needle, at, 20s);
      if (!found) {
        seen = false;
        break;
      }
      at = *found + needle.size();
    }
    if (seen) child.write(more);
  }
  const Exit e = child.wait(raw ? 20s : 1s);
  const std::string err = child.error_output();
  run.output = child.output();
  if (const auto m = missing_device(err, missing_messages)) {
    run.unavailable = *m;
  } else if (!raw) {
    run.problem = "the program never took the terminal's keys raw";
  } else if (e.status != 0) {
    run.problem = "exit status " + std::to_string(e.status) + (err.empty() ? "" : ": " + one_line(err));
  }
  return run;
}

std::string typed(std::string keys) {
  std::replace(keys.begin(), keys.end(), '\n', '\r');
  return keys;
}

std::vector<Row> terminal_rows(const Options& o, std::optional<std::size_t> gielda_transcript) {
  std::vector<Row> rows;
  const std::string game_name = "3. terminal bytes / text bytes, gielda game";
  const std::string sixel_name = "3. one sixel frame, two-processor chart";
  const std::string terminal_missing = BENCH_HAVE_TERMINAL ? "" : "no terminal device in this build";

  progress("terminal output: a gielda game in a pty");
  if (!terminal_missing.empty()) {
    rows.push_back(unavailable(game_name, "≤ 1.5", terminal_missing));
  } else if (!fs::exists(o.bin + "/gielda")) {
    rows.push_back(unavailable(game_name, "≤ 1.5", "gielda not built"));
  } else if (!gielda_transcript) {
    rows.push_back({game_name, "failed (no headless transcript)", "≤ 1.5", "", ""});
  } else {
    const TerminalRun run = run_in_terminal(o, "gielda", typed(worked_examples().front().input), {}, kNoTerminal);
    if (!run.unavailable.empty()) {
      rows.push_back(unavailable(game_name, "≤ 1.5", run.unavailable));
    } else if (!run.problem.empty()) {
      rows.push_back({game_name, "failed (" + run.problem + ")", "≤ 1.5", "", ""});
    } else {
      const double ratio = static_cast<double>(run.output.size()) / static_cast<double>(*gielda_transcript);
      rows.push_back({game_name, fixed(ratio, 2), "≤ 1.5", ratio <= 1.5 ? "met" : "MISSED",
                      std::to_string(run.output.size()) + " bytes to the terminal (TERM=xterm-256color) vs " +
                          std::to_string(*gielda_transcript) + " of headless transcript"});
    }
  }

  progress("terminal output: the two-processor chart as sixel in a pty");
  if (!terminal_missing.empty()) {
    rows.push_back(unavailable(sixel_name, "≤ 8 KiB", terminal_missing));
  } else if (!fs::exists(o.bin + "/harmonogram")) {
    rows.push_back(unavailable(sixel_name, "≤ 8 KiB", "harmonogram not built"));
  } else {
    const std::string dcs = "\x1bP", st = "\x1b\\";
    const TerminalRun run =
        run_in_terminal(o, "harmonogram", typed("2\n4\n30\n50\n40\n50\n"), {{"SYMULACJE_PICTURES", "sixel"}},
                        {"this build has no terminal device", "this build has no sixel pictures"}, {dcs, st}, " ");
    // Every sixel image in the output, introducer to string terminator.
    std::vector<std::size_t> frames;
    for (std::size_t at = run.output.find(dcs); at != std::string::npos; at = run.output.find(dcs, at + 1)) {
      const std::size_t end = run.output.find(st, at);
      if (end == std::string::npos) break;
      frames.push_back(end + st.size() - at);
      at = end;
    }
    if (!run.unavailable.empty()) {
      rows.push_back(unavailable(sixel_name, "≤ 8 KiB", run.unavailable));
    } else if (!run.problem.empty() || frames.empty()) {
      rows.push_back(
          {sixel_name, "failed (" + (run.problem.empty() ? "no sixel image in the output" : run.problem) + ")",
           "≤ 8 KiB", "", ""});
    } else {
      const double kib = static_cast<double>(frames.back()) / 1024.0;
      rows.push_back({sixel_name, fixed(kib, 1) + " KiB", "≤ 8 KiB", kib <= 8.0 ? "met" : "MISSED",
                      std::to_string(frames.back()) + " bytes, 640x480 picture (pty 80x25 of 10x20 px); " +
                          std::to_string(frames.size()) + " frame(s), " + std::to_string(run.output.size()) +
                          " bytes in all"});
    }
  }
  return rows;
}

// ---------------------------------------------------------------------------

bool parse_options(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const std::string& prefix) -> std::optional<std::string> {
      if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
      return std::nullopt;
    };
    if (const auto v = value("--bin=")) {
      o.bin = *v;
    } else if (const auto v = value("--rounds=")) {
      o.rounds = std::max(1, std::atoi(v->c_str()));
    } else if (const auto v = value("--runs=")) {
      o.runs = std::max(1, std::atoi(v->c_str()));
    } else if (const auto v = value("--only="); v && (*v == "flight" || *v == "whole" || *v == "terminal")) {
      o.only = *v;
    } else {
      std::cerr << "usage: " << argv[0] << " [--bin=DIR] [--rounds=N] [--runs=N] [--only=flight|whole|terminal]\n"
                << "  --bin     where the programs are (default " << SYMULACJE_BIN_DIR << ")\n"
                << "  --rounds  flights of each kind, side by side with the bare loop (default 3)\n"
                << "  --runs    whole runs of each program, interleaved (default 20)\n"
                << "  --only    just the flight rows (1), the whole-run and memory rows (2, 4) or the\n"
                << "            terminal rows (3, which take the gielda transcript from a whole run)\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) return 2;
  ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading its input is not our end
  int no_arguments = 1;
  benchmark::Initialize(&no_arguments, argv);
  benchmark::RegisterBenchmark("bare_flight", bare_flight_benchmark)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);

  std::vector<Row> rows;
  if (options.wants("flight")) rows = flight_rows(options);
  WholeRunResults whole;
  if (options.wants("whole")) whole = whole_run_rows(options);
  if (options.only == "terminal") {
    const auto gielda = worked_examples().front();
    const WholeRun w = run_whole(options.bin + "/gielda", gielda.input, gielda.env);
    if (w.status == 0) whole.gielda_transcript = w.output_bytes;
  }
  std::vector<Row> terminal;
  if (options.wants("terminal")) terminal = terminal_rows(options, whole.gielda_transcript);
  rows.insert(rows.end(), whole.times.begin(), whole.times.end());
  rows.insert(rows.end(), terminal.begin(), terminal.end());
  rows.insert(rows.end(), whole.memory.begin(), whole.memory.end());
  benchmark::Shutdown();

  std::cout << "symulacje benchmarks, " << machine_line() << "\n\n";
  print_table(rows);
  // A missed goal is a finding shown in the table, not a failure of the run.
  return 0;
}
