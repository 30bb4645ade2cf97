// Every day count, processor count, program count and run time that can be
// typed, the whole 16-bit range, keeps the programs inside their tables:
// a value outside the table is asked again, a value inside it runs the game
// or the chart to its end. Under the sanitizer build any access outside a
// table fails the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "support/program_run.hpp"

namespace {

using symulacje::testing::Environment;
using symulacje::testing::run_program;
using symulacje::testing::RunResult;

constexpr int kTimeLimitSeconds = 60;

int count_of(std::string_view text, std::string_view what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string_view::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

std::string times(int n, const std::string& reply) {
  std::string s;
  for (int i = 0; i < n; ++i) s += reply;
  return s;
}

struct CountPrompt {
  const char* label;
  const char* program;
  std::string before;  // the replies that reach the prompt
  std::string prompt;  // as the transcript shows it
  std::int16_t low, high;
  // The rest of a valid dialogue once `accepted` has been taken.
  std::string (*after)(int accepted);
  // What shows that the run used the count; nullptr when nothing shows it plainly.
  void (*used)(const RunResult& r, int accepted);
  int snapshots;  // of a whole run: its key waits and the exit
  Environment env;
};

void day_lines(const RunResult& r, int days) { EXPECT_EQ(count_of(r.out, "\nNowa cena: "), 3 * (days - 1)); }
void harmonogram_time_prompts(const RunResult& r, int programs) {
  EXPECT_EQ(count_of(r.out, "Podaj czas wykonywania programu "), programs);
}
void procesy_time_prompts(const RunResult& r, int programs) {
  EXPECT_EQ(count_of(r.out, "Podaj czas wykonywania "), programs);
}

const std::string kGieldaPurchase = "A\n100\n10\nB\n50\n20\nC\n20\n30\n";
const std::string kKursyPurchase = "100\n10\n50\n20\n20\n30\n";

// clang-format off
const CountPrompt kCountPrompts[] = {
    {"gielda_days", "gielda", kGieldaPurchase, "Przez ile dni chcesz grac na gieldzie tymi akcjami? ", 1, 50,
     [](int) -> std::string { return "1\n\n"; }, nullptr, 2, {}},
    {"kursy_days", "kursy", kKursyPurchase, "Ile dni chcesz grac na gieldzie? ", 1, 50,
     [](int) -> std::string { return "1\nab"; }, day_lines, 3, {{"SYMULACJE_CLOCK", "0"}}},
    {"notowania_days", "notowania", kKursyPurchase, "Ile dni chcesz grac na gieldzie? ", 1, 49,
     [](int) -> std::string { return "k"; }, day_lines, 2, {}},
    {"harmonogram_processors", "harmonogram", "", "Podaj ilosc procesorow (1-5): ", 1, 5,
     [](int) -> std::string { return "3\n40\n50\n60\nk"; }, nullptr, 3, {}},
    {"harmonogram_programs", "harmonogram", "2\n", "Podaj ilosc programow (1-15): ", 1, 15,
     [](int n) { return times(n, "100\n") + "k"; }, harmonogram_time_prompts, 3, {}},
    {"harmonogram_time", "harmonogram", "2\n2\n", "Podaj czas wykonywania programu 1 (30-100): ", 30, 100,
     [](int) -> std::string { return "50\nk"; }, nullptr, 3, {}},
    {"procesy_processors", "procesy", "", "Podaj ilosc procesorow (od 1 do 10) : ", 1, 10,
     [](int) -> std::string { return "3\n5\n7\n1\nab"; }, nullptr, 4, {}},
    {"procesy_programs", "procesy", "2\n", "Podaj ilosc programow (od 1 do 10) : ", 1, 10,
     [](int n) { return times(n, "50\n") + "ab"; }, procesy_time_prompts, 4, {}},
    {"procesy_time", "procesy", "2\n2\n", "Podaj czas wykonywania 1 programu ( od 1 do 50): ", 1, 50,
     [](int) -> std::string { return "7\nab"; }, nullptr, 4, {}},
};
// clang-format on

void PrintTo(const CountPrompt& p, std::ostream* os) { *os << p.label; }

// The whole run went through, asking the count `asked` times.
void completes(const CountPrompt& p, const RunResult& r, int asked, int accepted) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_EQ(r.snapshot_count(), p.snapshots);
  EXPECT_EQ(count_of(r.out, p.prompt), asked);
  if (p.used) p.used(r, accepted);
}

class Limits : public ::testing::TestWithParam<CountPrompt> {};

// One run answers the prompt with every refused value in turn, then with
// the smallest accepted one.
TEST_P(Limits, EveryValueOutsideTheTableIsAskedAgain) {
  const CountPrompt& p = GetParam();
  std::string input = p.before;
  int refused = 0;
  for (int v = -32768; v <= 32767; ++v) {
    if (v >= p.low && v <= p.high) continue;
    input += std::to_string(v) + "\n";
    ++refused;
  }
  input += std::to_string(p.low) + "\n" + p.after(p.low);
  completes(p, run_program(p.program, input, p.env, kTimeLimitSeconds), refused + 1, p.low);
}

TEST_P(Limits, EveryValueInsideTheTableRunsToTheEnd) {
  const CountPrompt& p = GetParam();
  for (int v = p.low; v <= p.high; ++v) {
    SCOPED_TRACE(v);
    completes(p, run_program(p.program, p.before + std::to_string(v) + "\n" + p.after(v), p.env, kTimeLimitSeconds), 1,
              v);
  }
}

// A typed number keeps its low 16 bits, so bigger numbers land on the values above.
TEST_P(Limits, BiggerNumbersWrapOntoTheSameChecks) {
  const CountPrompt& p = GetParam();
  const struct {
    const char* typed;
    std::int16_t kept;
    // clang-format off
  } wrapped[] = {
      {"65536", 0},        {"65537", 1},        {"-65535", 1},      {"65541", 5},       {"65542", 6},
      {"65546", 10},       {"65547", 11},       {"65551", 15},      {"65552", 16},      {"65565", 29},
      {"65566", 30},       {"65585", 49},       {"65586", 50},      {"65587", 51},      {"-65486", 50},
      {"65636", 100},      {"65637", 101},      {"131122", 50},     {"98304", -32768},  {"-32769", 32767},
      {"4294967346", 50},  {"-4294967295", 1},  {"123456789012345678901234567890", 2770},
  };
  // clang-format on
  for (const auto& w : wrapped) {
    SCOPED_TRACE(w.typed);
    const bool inside = w.kept >= p.low && w.kept <= p.high;
    const int accepted = inside ? w.kept : p.low;
    std::string input = p.before + w.typed + "\n";
    if (!inside) input += std::to_string(p.low) + "\n";
    input += p.after(accepted);
    completes(p, run_program(p.program, input, p.env, kTimeLimitSeconds), inside ? 1 : 2, accepted);
  }
}

INSTANTIATE_TEST_SUITE_P(CountPrompts, Limits, ::testing::ValuesIn(kCountPrompts),
                         [](const ::testing::TestParamInfo<CountPrompt>& param_info) {
                           return std::string(param_info.param.label);
                         });

}  // namespace
