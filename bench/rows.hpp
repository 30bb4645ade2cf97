// The rows of the table, each part measured side by side with its yardstick.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "bench/common.hpp"

namespace symulacje::bench {

// 1. orbita's flight against the bare loop, headless and on each live device.
// The bare loop is a Google Benchmark, registered once before any row runs.
void register_bare_flight();
std::vector<Row> flight_rows(const Options& o);

// 2. and 4. The worked examples' wall time against a trivial program, and
// their peak memory.
struct WholeRunResults {
  std::vector<Row> times;
  std::vector<Row> memory;
  std::optional<std::size_t> gielda_transcript;  // bytes of gielda's headless output
};
WholeRunResults whole_run_rows(const Options& o);

// 3. What the terminal device writes: a gielda game against its text, and
// one sixel frame of the chart.
std::vector<Row> terminal_rows(const Options& o, std::optional<std::size_t> gielda_transcript);

// 5. sin and cos per call, ours against the C library's.
std::vector<Row> trig_rows(const Options& o);

// 6. CPU used while waiting for a key on each device, and 7. how soon a
// run ends once its display is killed.
std::vector<Row> robustness_rows(const Options& o);

// 8. The page in Chromium: the flight against the native one, its frames a
// second, the load time and the bytes transferred (build-web/site, made by
// scripts/web.sh).
std::vector<Row> browser_rows(const Options& o);

// 9. What durable snapshots cost: a run with its snapshots synced against
// the same run with every sync a no-op (as they were written before), on
// tmpfs and on the build's disk.
std::vector<Row> snapshot_rows(const Options& o);

}  // namespace symulacje::bench
