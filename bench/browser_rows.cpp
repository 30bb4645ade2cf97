// 8. The page in Chromium, measured by tests/browser/bench.mjs (puppeteer),
// which prints its rows tab-separated for this table.
#include <algorithm>
#include <sstream>

#include "bench/rows.hpp"
#include "support/child_process.hpp"

namespace symulacje::bench {

// Runs the script under node and turns each line it prints into a row. A missing node or a failed
// script gives a single "not available" row, so the rest of the table still appears.
std::vector<Row> browser_rows(const Options& o) {
  const std::string script = std::string(SYMULACJE_SOURCE_DIR) + "/tests/browser/bench.mjs";
  const std::string site = std::string(SYMULACJE_SOURCE_DIR) + "/build-web/site";
  const std::string goal = "(see detail)";
  const auto node = testing::find_on_path("node");
  if (node.empty()) return {unavailable("8. the page in Chromium", goal, "no node")};
  progress("the page in Chromium");
  testing::Command command;
  // A flight on the page takes seconds: three rounds at most.
  command.argv = {node, script, std::to_string(std::min(o.rounds, 3))};
  command.environment = {{"SYMULACJE_SITE", site}, {"SYMULACJE_NATIVE_BIN", o.bin}};
  // The script's error text is collected so that its first line can explain a failed run in the
  // table.
  command.error = testing::Stream::pipe();
  const testing::Completed run = testing::run_to_end(command, "", std::chrono::minutes(15));
  if (run.status.code != 0)
    return {unavailable("8. the page in Chromium", goal, one_line(run.err.empty() ? "bench.mjs failed" : run.err))};
  std::vector<Row> rows;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // Cells fill the row from the left, so a line with three cells leaves verdict and detail
    // empty. Anything after a fifth tab is ignored, and an empty line still adds an empty row.
    Row r;
    std::istringstream cells(line);
    std::getline(cells, r.measurement, '\t');
    std::getline(cells, r.result, '\t');
    std::getline(cells, r.goal, '\t');
    std::getline(cells, r.verdict, '\t');
    std::getline(cells, r.detail, '\t');
    rows.push_back(r);
  }
  return rows;
}

}  // namespace symulacje::bench
