#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>

#include "bench/bare_flight.hpp"
#include "bench/idle.hpp"
#include "bench/rows.hpp"
#include "support/child_process.hpp"
#include "support/xvfb.hpp"

namespace symulacje::bench {
namespace {

namespace fs = std::filesystem;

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
  std::string program;    // orbita's path
  bool terminal = false;  // in a pseudo-terminal (keys through it)
  Environment env;
  double goal = 0.8;        // 0: reported only
  std::string unavailable;  // why it cannot run here; empty when it can
  // A line on the program's standard error that says the device was not there.
  std::vector<std::string> missing_messages;
  std::vector<std::string> launcher = {};  // an emulator the program runs under
  // Measured against the native headless flight of the same round, not
  // against the bare loop; and checked to end where the bare loop's does.
  bool against_headless = false;
  bool check_end = false;
};

struct FlightRun {
  double seconds = 0;
  double startup = 0;       // until the program took the terminal's keys raw; 0 without a terminal
  std::string problem;      // the run went wrong
  std::string unavailable;  // the program said the device is not there
};

FlightRun fly(const FlightDevice& d, double bare_seconds, const Environment& extra = {}) {
  FlightRun run;
  Launch launch{d.program, with(with(base_environment(), d.env), extra), d.terminal};
  launch.launcher = d.launcher;
  Child child(launch);
  if (d.terminal) {
    if (!child.wait_for_raw_mode(10s)) {
      run.problem = "the program never took the terminal's keys raw";
      if (const auto m = missing_device(child.error_output(), d.missing_messages)) run.unavailable = *m;
      return run;
    }
    run.startup = seconds(Clock::now() - child.started());
  }
  child.write(dialogue(kFlightReplies, std::size(kFlightReplies), d.terminal ? "\r" : "\n"));
  // The input stays open: at its end the flight would stop at its first
  // look at the keyboard. No program does these passes in less than half
  // the bare loop's time.
  const auto end = wait_until_idle(child, std::chrono::nanoseconds(static_cast<std::int64_t>(bare_seconds * 0.5e9)),
                                   300ms, d.launcher.empty() ? 300s : 900s);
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

}  // namespace

std::vector<Row> flight_rows(const Options& o) {
  std::vector<Row> rows;
  const std::string orbita = o.bin + "/orbita";
  std::vector<FlightDevice> devices;
  devices.push_back({"headless", orbita, false, {{"SYMULACJE_DEVICE", "headless"}}, 0.9, "", {}});
  devices.back().check_end = true;
  // The same flight computed in our own extended real instead of the x87's.
  const std::string soft_real = o.soft_real_bin + "/orbita";
  devices.push_back({"headless, our own real",
                     soft_real,
                     false,
                     {{"SYMULACJE_DEVICE", "headless"}},
                     0.5,
                     fs::exists(soft_real) ? "" : soft_real + " not built",
                     {}});
  devices.back().check_end = true;
  // Built for aarch64 (our own real there) and run under qemu-user, against
  // the native headless flight.
  const std::string aarch64 = o.aarch64_bin + "/orbita";
  const auto qemu = testing::find_on_path("qemu-aarch64");
  devices.push_back({"aarch64 under qemu / native headless",
                     aarch64,
                     false,
                     {{"SYMULACJE_DEVICE", "headless"}},
                     0,
                     qemu.empty()           ? "no qemu-aarch64"
                     : !fs::exists(aarch64) ? aarch64 + " not built"
                                            : "",
                     {}});
  devices.back().launcher = {qemu, "-L", "/usr/aarch64-linux-gnu"};
  devices.back().against_headless = true;
  devices.back().check_end = true;
  const std::vector<std::string> no_terminal = {"this build has no terminal device"};
  const std::string terminal_missing = BENCH_HAVE_TERMINAL ? "" : "no terminal device in this build";
  devices.push_back({"terminal, half blocks, pty",
                     orbita,
                     true,
                     {{"SYMULACJE_DEVICE", "terminal"}, {"SYMULACJE_PICTURES", "blocks"}},
                     0.8,
                     terminal_missing,
                     no_terminal});
  devices.push_back({"terminal, sixel, pty",
                     orbita,
                     true,
                     {{"SYMULACJE_DEVICE", "terminal"}, {"SYMULACJE_PICTURES", "sixel"}},
                     0.8,
                     terminal_missing,
                     {"this build has no terminal device", "this build has no sixel pictures"}});
  std::unique_ptr<testing::Xvfb> xvfb;
  std::string window_missing = BENCH_HAVE_WINDOW ? "" : "no window device in this build";
  if (window_missing.empty()) {
    try {
      xvfb = std::make_unique<testing::Xvfb>();
    } catch (const std::runtime_error& e) {
      window_missing = e.what();
    }
  }
  devices.push_back({"window, Xvfb",
                     orbita,
                     true,
                     {{"SYMULACJE_DEVICE", "window"}, {"DISPLAY", xvfb ? xvfb->display() : ""}},
                     0.8,
                     window_missing,
                     {"this build has no window device", "SYMULACJE_DEVICE=window:"}});

  auto name = [](const FlightDevice& d) { return "1. flight, " + d.label; };
  // As many decimals as the goal has: 0.9, 0.15.
  auto goal = [](const FlightDevice& d) {
    if (d.goal == 0) return std::string("(report)");
    return "≥ " + fixed(d.goal, std::lround(d.goal * 100) % 10 == 0 ? 1 : 2);
  };
  if (!fs::exists(orbita)) {
    for (const auto& d : devices) rows.push_back(unavailable(name(d), goal(d), "orbita not built"));
    return rows;
  }

  progress("the bare flight: counting its passes");
  const FlightEnd end = bare_flight(kFlight, kPassLimit);
  progress("the flight makes " + std::to_string(end.passes) + " passes");
  const double bare_first = time_bare_flight();
  // Which way our own real's operations go in this flight; and the bare
  // loop in our real ends where the hardware's does, or the rows below
  // compare different flights.
  PathCounts counts;
  const FlightEnd counted = bare_flight_counted(kFlight, kPassLimit, counts);
  const bool soft_bare_same = counted.passes == end.passes && counted.last_xs == end.last_xs;

  std::vector<std::vector<double>> ratios(devices.size()), rates(devices.size()), startups(devices.size());
  std::vector<double> bare_rates;
  std::vector<std::string> problems(devices.size());
  for (std::size_t i = 0; i < devices.size(); ++i) problems[i] = devices[i].unavailable;
  std::vector<bool> device_missing(devices.size());
  for (std::size_t i = 0; i < devices.size(); ++i) device_missing[i] = !devices[i].unavailable.empty();

  // Once, untimed: the program's flight ends where the bare loop's does, so
  // both make the same passes; with either real, and on aarch64.
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (!devices[i].check_end || !problems[i].empty()) continue;
    progress("checking that orbita's flight (" + devices[i].label + ") ends where the bare loop's does");
    char pattern[] = "/tmp/symulacje-bench-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    const FlightRun check = fly(devices[i], bare_first, {{"SYMULACJE_SNAPSHOTS", dir.string()}});
    const auto left = leftmost_trajectory_pixel(dir);
    fs::remove_all(dir);
    const int expected = static_cast<int>(end.last_xs);
    if (!check.problem.empty() || left != expected) {
      const std::string why = !check.problem.empty() ? check.problem
                              : left                 ? "the program's fall ends at x " + std::to_string(*left) +
                                           ", the bare loop's at " + std::to_string(expected)
                                     : "no picture of the fall";
      if (i != 0) {
        problems[i] = why;
        continue;
      }
      for (const auto& d : devices) rows.push_back({name(d), "failed (" + why + ")", goal(d), "", ""});
      return rows;
    }
  }

  std::vector<double> soft_bare_ratios, soft_bare_rates;
  for (int round = 1; round <= o.rounds; ++round) {
    progress("flight round " + std::to_string(round) + "/" + std::to_string(o.rounds) + ": bare loop");
    const double bare = time_bare_flight();
    bare_rates.push_back(static_cast<double>(end.passes) / bare);
    if (soft_bare_same) {
      progress("flight round " + std::to_string(round) + ": bare loop, our own real");
      const auto start = Clock::now();
      benchmark::DoNotOptimize(bare_flight_soft(kFlight, kPassLimit));
      const double soft_bare = seconds(Clock::now() - start);
      soft_bare_ratios.push_back(bare / soft_bare);
      soft_bare_rates.push_back(static_cast<double>(end.passes) / soft_bare);
    }
    double headless = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (!problems[i].empty()) continue;
      if (devices[i].against_headless && headless == 0) continue;
      progress("flight round " + std::to_string(round) + ": " + devices[i].label);
      const FlightRun run = fly(devices[i], bare);
      if (!run.unavailable.empty()) {
        problems[i] = run.unavailable;
        device_missing[i] = true;
      } else if (!run.problem.empty()) {
        problems[i] = run.problem;
      } else {
        if (i == 0) headless = run.seconds;
        ratios[i].push_back((devices[i].against_headless ? headless : bare) / run.seconds);
        rates[i].push_back(static_cast<double>(end.passes) / run.seconds);
        startups[i].push_back(run.startup);
      }
    }
  }

  // The share of the flight's operations our own real's fast paths decide.
  std::int64_t fast = 0, all = 0, doubles = 0;
  std::string by_operation;
  const char* const operations[] = {"+", "-", "*", "/"};
  for (int op = 0; op < 4; ++op) {
    fast += counts.fast[op];
    doubles += counts.doubles[op];
    all += counts.fast[op] + counts.exact[op];
    const std::int64_t n = counts.fast[op] + counts.exact[op];
    by_operation += std::string(op ? ", " : "") + operations[op] + " " +
                    (n ? fixed(100.0 * static_cast<double>(counts.fast[op]) / static_cast<double>(n), 1) : "-") + " %";
  }
  const std::string fast_share =
      "fast path " + fixed(100.0 * static_cast<double>(fast) / static_cast<double>(std::max<std::int64_t>(all, 1)), 2) +
      " % of " + fixed(static_cast<double>(all) / 1e6, 0) + " M operations (" + by_operation + "; " +
      std::to_string(all - fast) + " by the exact code); " +
      fixed(100.0 * static_cast<double>(doubles) / static_cast<double>(std::max<std::int64_t>(fast, 1)), 1) +
      " % of its results a double";

  for (std::size_t i = 0; i < devices.size(); ++i) {
    const FlightDevice& d = devices[i];
    if (!problems[i].empty()) {
      rows.push_back(device_missing[i] ? unavailable(name(d), goal(d), problems[i])
                                       : Row{name(d), "failed (" + problems[i] + ")", goal(d), "", ""});
      continue;
    }
    const double ratio = median(ratios[i]);
    const auto [low, high] = std::minmax_element(ratios[i].begin(), ratios[i].end());
    const std::string against = d.against_headless ? " M/s vs native headless " + fixed(median(rates[0]) / 1e6, 1)
                                                   : " M passes/s vs bare " + fixed(median(bare_rates) / 1e6, 1);
    rows.push_back({name(d), fixed(ratio, ratio < 0.1 ? 3 : 2), goal(d),
                    d.goal == 0       ? ""
                    : ratio >= d.goal ? "met"
                                      : "MISSED",
                    fixed(median(rates[i]) / 1e6, 1) + against + " M/s; rounds " + fixed(*low, ratio < 0.1 ? 3 : 2) +
                        ".." + fixed(*high, ratio < 0.1 ? 3 : 2) +
                        (d.terminal ? "; " + fixed(median(startups[i]) * 1e3, 0) + " ms to raw keys" : "") +
                        (i == 1 ? "; " + fast_share : "")});
    if (i == 1) {
      // The arithmetic alone: the bare loop in our own real.
      const std::string bare_name = "1. flight, bare loop, our own real";
      if (soft_bare_ratios.empty()) {
        rows.push_back({bare_name, "failed (it ends elsewhere than the hardware's)", "(report)", "", ""});
        continue;
      }
      const auto [soft_low, soft_high] = std::minmax_element(soft_bare_ratios.begin(), soft_bare_ratios.end());
      rows.push_back({bare_name, fixed(median(soft_bare_ratios), 2), "(report)", "",
                      fixed(median(soft_bare_rates) / 1e6, 1) + " M passes/s vs bare " +
                          fixed(median(bare_rates) / 1e6, 1) + " M/s; rounds " + fixed(*soft_low, 2) + ".." +
                          fixed(*soft_high, 2)});
    }
  }
  return rows;
}

// Google Benchmark times the bare loop; it runs once per round.
void register_bare_flight() {
  benchmark::RegisterBenchmark("bare_flight", bare_flight_benchmark)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace symulacje::bench
