/*
 * Times whole runs of the worked example programs against two trivial yardsticks, measures their
 * peak memory, and turns both into result rows. Every vector here is indexed like the list of
 * examples. The vector of problems steers the flow: an empty string means the program is still in
 * play, and a filled one takes it out of the later loops and becomes the text of its rows. Timing
 * comes first, then memory, then the verdicts, which rest on medians for time and on the highest
 * value for memory.
 */
#include <algorithm>
#include <filesystem>
#include <optional>

#include "bench/peak_memory.hpp"
#include "bench/rows.hpp"

namespace symulacje::bench {
namespace {

namespace fs = std::filesystem;

// Peak memory does not depend on the machine's load: a few runs show it.
constexpr int kMemoryRuns = 3;

}  // namespace

WholeRunResults whole_run_rows(const Options& o) {
  WholeRunResults results;
  const auto examples = worked_examples();
  std::vector<std::vector<double>> times(examples.size());
  std::vector<long> peak(examples.size());
  std::vector<std::string> problems(examples.size());
  std::vector<double> trivial_times, trivial_c_times;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    // The first problem found is the one kept, and a program that has one is never started.
    if (examples[i].input.empty())
      problems[i] = "no worked example (bench/common.cpp)";
    else if (!fs::exists(o.bin + "/" + examples[i].program))
      problems[i] = "not built";
  }

  progress("whole runs: " + std::to_string(o.runs) + " of each, interleaved");
  // One run of each first, untimed, so that every binary and library is in
  // the page cache before any run counts.
  for (int run = 0; run <= o.runs; ++run) {
    const WholeRun t = run_whole(o.trivial, worked_example("gielda").input, {});
    // Run 0 is the untimed one: with 10 runs asked for, the loop makes 11 passes and keeps 10
    // times.
    if (run > 0) trivial_times.push_back(t.seconds);
    const WholeRun c = run_whole(o.trivial_c, worked_example("gielda").input, {});
    if (run > 0) trivial_c_times.push_back(c.seconds);
    for (std::size_t i = 0; i < examples.size(); ++i) {
      // A program that failed once is not tried again, so it cannot slow the rest of the
      // measurement.
      if (!problems[i].empty()) continue;
      const WholeRun w = run_whole(o.bin + "/" + examples[i].program, examples[i].input, examples[i].env);
      // Times collected before the failure stay in the vector but are not reported, as the problem
      // text replaces the rows.
      if (w.status != 0) {
        problems[i] = "failed: exit status " + std::to_string(w.status) + (w.err.empty() ? "" : ", " + one_line(w.err));
        continue;
      }
      // Overwritten by each good run, the untimed one included, so the last one stands.
      if (examples[i].program == "gielda") results.gielda_transcript = w.output_bytes;
      if (run > 0) times[i].push_back(w.seconds);
    }
  }
  progress("peak memory: " + std::to_string(kMemoryRuns) + " runs of each, stopped at their exit");
  for (int run = 0; run < kMemoryRuns; ++run) {
    for (std::size_t i = 0; i < examples.size(); ++i) {
      if (!problems[i].empty()) continue;
      // The headless device is set first and the example's own variables are applied after it.
      const auto m = symulacje::bench::peak_memory(
          Launch{o.bin + "/" + examples[i].program,
                 with(with(base_environment(), {{"SYMULACJE_DEVICE", "headless"}}), examples[i].env), false},
          examples[i].input);
      // A negative size means that no peak was obtained. A failure here also replaces the time
      // row, because both rows look at the same problem text.
      if (m.kib < 0 || m.status != 0) {
        problems[i] = "failed: " + (m.problem.empty() ? "exit status " + std::to_string(m.status) : m.problem);
        continue;
      }
      peak[i] = std::max(peak[i], m.kib);
    }
  }
  const double trivial = median(trivial_times);
  const double trivial_c = median(trivial_c_times);
  // Against the C yardstick, the slowest program stands for them all.
  std::optional<std::size_t> slowest;
  // The optional stays empty until a program without a problem turns up. The strict comparison
  // keeps the earlier of two equal medians.
  for (std::size_t i = 0; i < examples.size(); ++i)
    if (problems[i].empty() && (!slowest || median(times[i]) > median(times[*slowest]))) slowest = i;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const std::string time_name = "2. whole run, " + examples[i].program;
    const std::string memory_name = "4. peak memory, " + examples[i].program;
    if (!problems[i].empty()) {
      // This must match the text set at the top word for word: a program that is not built gets an
      // unavailable row, any other problem a row with no verdict.
      const bool missing = problems[i] == "not built";
      results.times.push_back(missing ? unavailable(time_name, "≤ 1.2", problems[i])
                                      : Row{time_name, problems[i], "≤ 1.2", "", ""});
      results.memory.push_back(missing ? unavailable(memory_name, "≤ 8 MiB", problems[i])
                                       : Row{memory_name, problems[i], "≤ 8 MiB", "", ""});
      continue;
    }
    // The verdict uses the unrounded ratio: 2.2 ms against 2.0 ms is 1.10 and meets the goal, 2.6
    // ms is 1.30 and misses it.
    const double ratio = median(times[i]) / trivial;
    results.times.push_back({time_name, fixed(ratio, 2), "≤ 1.2", ratio <= 1.2 ? "met" : "MISSED",
                             "median " + fixed(median(times[i]) * 1e3, 2) + " ms vs trivial " +
                                 fixed(trivial * 1e3, 2) + " ms, " + std::to_string(times[i].size()) + " runs each"});
    // The limit itself passes: 8192 KiB is exactly 8.0 MiB.
    const double mib = static_cast<double>(peak[i]) / 1024.0;
    results.memory.push_back({memory_name, fixed(mib, 1) + " MiB", "≤ 8 MiB", mib <= 8.0 ? "met" : "MISSED",
                              "VmHWM at exit " + std::to_string(peak[i]) + " KiB, highest of " +
                                  std::to_string(kMemoryRuns) + " headless runs"});
  }
  const std::string c_name = "2. whole run, slowest vs trivial C";
  // Empty when every example has a problem; the row is still written, so the table keeps its
  // shape.
  if (slowest) {
    const double ratio = median(times[*slowest]) / trivial_c;
    results.times.push_back({c_name, fixed(ratio, 2), "≤ 1.5", ratio <= 1.5 ? "met" : "MISSED",
                             examples[*slowest].program + ", median " + fixed(median(times[*slowest]) * 1e3, 2) +
                                 " ms vs trivial C " + fixed(trivial_c * 1e3, 2) + " ms, " +
                                 std::to_string(times[*slowest].size()) + " runs each"});
  } else {
    results.times.push_back(unavailable(c_name, "≤ 1.5", "no program ran"));
  }
  return results;
}

}  // namespace symulacje::bench
