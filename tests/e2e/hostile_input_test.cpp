// Whatever is typed at any prompt of any program, the run ends the way that
// program's dialogue says it ends, in bounded time, and (under the sanitizer
// build) without touching memory it does not own.
//
// Two tables: the programs, each with a valid dialogue and what each of its
// prompts reads and does with a refused reply; and the hostile replies. Every
// prompt meets every reply, followed by the end of input and, where the
// program would go on reading, by the rest of the valid dialogue.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "generated/program_names.hpp"
#include "support/program_run.hpp"

namespace {

using symulacje::kProgramNames;
using symulacje::testing::Environment;
using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using namespace std::string_literals;

// Far more than any of these runs needs, even the megabyte ones under the sanitizers.
constexpr int kTimeLimitSeconds = 30;

// ---------------------------------------------------------------------------
// Hostile replies

// What a numeric read meets in a reply.
enum class Seen {
  Blank,       // white space only: the read goes on to the next line
  NotANumber,  // stores nothing
  Number,      // a number, of which the 16-bit reads keep `value`
  End,         // the end of the input
};

struct Hostile {
  const char* name;
  std::string typed;
  Seen seen;
  std::int16_t value = 0;  // for Seen::Number: the low 16 bits of the number typed
  bool line_ended = true;  // whether what is typed after it starts a new line
};

const std::vector<Hostile>& hostile_replies() {
  static const std::vector<Hostile> replies = {
      {"letters", "abc\n", Seen::NotANumber},
      {"an empty line", "\n", Seen::Blank},
      {"blanks only", "  \t  \n", Seen::Blank},
      {"a lone minus", "-\n", Seen::NotANumber},
      {"a lone plus", "+\n", Seen::NotANumber},
      // 123456789012345678901234567890 = 2770 modulo 2^16.
      {"a 30-digit number", "123456789012345678901234567890\n", Seen::Number, 2770},
      {"a 1 MB line of letters", std::string(1 << 20, 'x') + "\n", Seen::NotANumber},
      // 10^n - 1 is -1 modulo 2^16 for every n >= 16, however much of the
      // line the keyboard keeps. Without a line end nothing can follow it.
      {"1 MB of nines without a line end", std::string(1 << 20, '9'), Seen::Number, -1, false},
      // The line editor takes no control character but Tab: this line is empty.
      {"NUL and control bytes",
       "\0\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a"
       "\x1b\x1c\x1d\x1e\x1f\x7f\n"s,
       Seen::Blank},
      // Stray continuation bytes, an overlong '1', a surrogate, a 5-byte form, a cut sequence.
      {"invalid UTF-8", "\xff\xfe\x80\xbf\xc0\xb1\xed\xa0\x80\xf8\x88\x80\x80\x80\xe2\x82\n", Seen::NotANumber},
      {"the end of input", "", Seen::End, 0, false},
  };
  return replies;
}

// ---------------------------------------------------------------------------
// Programs

enum class Read { Word, Real, Integer, Key };

// What a prompt does with a number outside its range, or with a reply that
// is no number.
enum class Refusal {
  AsksAgain,  // the same prompt comes back and takes the next line
  Fails,      // the run goes the program's failure way
};

struct Prompt {
  const char* label;
  Read read;
  std::string answer;  // the valid dialogue's reply, as typed
  std::int16_t low = -32768, high = 32767;
  Refusal refused = Refusal::Fails;
  Refusal not_a_number = Refusal::Fails;
};

using Check = void (*)(const RunResult&);

struct Program {
  const char* name;
  std::vector<Prompt> prompts;
  Check completes;  // the run went through its whole dialogue
  Check fails;      // the run went its failure way
  Environment env;
};

int count_of(std::string_view text, std::string_view what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string_view::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

std::string_view last_line(std::string_view text) {
  const auto p = text.rfind('\n');
  return p == std::string_view::npos ? text : text.substr(p + 1);
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> starts) {
  for (auto s : starts)
    if (text.starts_with(s)) return true;
  return false;
}

void ended_quietly(const RunResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// The end of input met where an answer is still needed: one line on standard
// error, status 1, and no key wait (the only snapshot is the exit).
void ended_at_end_of_input(const RunResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(count_of(r.err, "\n"), 1) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
  EXPECT_EQ(r.snapshot_count(), 1);
  EXPECT_FALSE(r.is_graphics(1));
}

void bad_choice(const RunResult& r) {
  ended_quietly(r);
  EXPECT_EQ(r.snapshot_count(), 1);  // no key wait
  EXPECT_TRUE(r.out.ends_with("Wybrales nieodpowiednia cyfre.")) << last_line(r.out);
  EXPECT_EQ(r.out.find("Wartosc akcji spolki"), std::string::npos);
}

constexpr std::string_view kGain = "Grajac na gieldzie zarobiles ";
constexpr std::string_view kLoss = "Niestety grajac na gieldzie straciles ";
constexpr std::string_view kEven = "Nic nie zarobiles i nic nie straciles.";

void gielda_completes(const RunResult& r) {
  ended_quietly(r);
  EXPECT_EQ(r.snapshot_count(), 2);  // the key wait and the exit
  // The verdict goes over the last report line from its first column.
  const auto cr = r.out.rfind('\r');
  ASSERT_NE(cr, std::string::npos) << last_line(r.out);
  const std::string_view verdict = std::string_view(r.out).substr(cr + 1);
  EXPECT_TRUE(starts_with_any(verdict, {kGain, kLoss, kEven})) << verdict;
}

void kursy_completes(const RunResult& r) {
  ended_quietly(r);
  EXPECT_EQ(r.snapshot_count(), 3);  // the listing, the report, the exit
  EXPECT_EQ(count_of(r.out, "po grze: "), 3);
  EXPECT_TRUE(starts_with_any(last_line(r.out), {kGain, kLoss, kEven})) << last_line(r.out);
}

void notowania_completes(const RunResult& r) {
  ended_quietly(r);
  EXPECT_EQ(r.snapshot_count(), 2);
  EXPECT_EQ(count_of(r.out, "po grze: "), 3);
  EXPECT_TRUE(starts_with_any(last_line(r.out), {kGain, kLoss, kEven})) << last_line(r.out);
}

void notowania_fails(const RunResult& r) {
  ended_at_end_of_input(r);
  EXPECT_EQ(r.out.find("KONCEPCJA"), std::string::npos);
}

// The chart on the surface at the key wait, between the text screen before
// it and after it.
void chart_shown(const RunResult& r, int snapshots) {
  ended_quietly(r);
  ASSERT_EQ(r.snapshot_count(), snapshots);
  EXPECT_FALSE(r.is_graphics(1));
  EXPECT_TRUE(r.is_graphics(2));
  for (int n = 3; n <= snapshots; ++n) EXPECT_FALSE(r.is_graphics(n)) << n;
}

void harmonogram_completes(const RunResult& r) { chart_shown(r, 3); }
void procesy_completes(const RunResult& r) { chart_shown(r, 4); }

// Every reply that is no number leaves values at zero and the flight goes
// on; one that never comes near the planet stops at the end of input.
void orbita_completes(const RunResult& r) {
  ended_quietly(r);
  const int n = r.snapshot_count();
  ASSERT_TRUE(n == 4 || n == 5) << n;
  EXPECT_FALSE(r.is_graphics(1));
  EXPECT_TRUE(r.is_graphics(2));
  EXPECT_TRUE(r.is_graphics(n - 2));
  EXPECT_FALSE(r.is_graphics(n - 1));
  EXPECT_FALSE(r.is_graphics(n));
}

// Standard output is UTF-8: "ł" C5 82, "ś" C5 9B, "ź" C5 BA.
constexpr std::string_view kGrade =
    "Otrzyma\xC5\x82"
    "e\xC5\x9B ";
constexpr std::string_view kNoGrade = "Nie ma takiej oceny";
constexpr std::string_view kWork = "Id\xC5\xBA do pracy";
constexpr std::string_view kRetire = "Za 5 lat emerytura";

void stopnie_completes(const RunResult& r) {
  ended_quietly(r);
  EXPECT_EQ(r.snapshot_count(), 2);
  const auto tail = last_line(r.out);
  bool named = tail.ends_with(kNoGrade);
  for (const char* grade : {"ndst", "dost", "db", "bdb"}) named = named || tail.ends_with(std::string(kGrade) + grade);
  EXPECT_TRUE(named) << tail;
}
void stopnie_fails(const RunResult& r) {
  ended_quietly(r);
  EXPECT_EQ(r.snapshot_count(), 2);
  EXPECT_TRUE(last_line(r.out).ends_with(kNoGrade)) << last_line(r.out);
}
void staz_completes(const RunResult& r) {
  ended_quietly(r);
  EXPECT_EQ(r.snapshot_count(), 2);
  EXPECT_TRUE(last_line(r.out).ends_with(kWork) || last_line(r.out).ends_with(kRetire)) << last_line(r.out);
}
void staz_fails(const RunResult& r) {
  ended_quietly(r);
  EXPECT_EQ(r.snapshot_count(), 2);
  EXPECT_TRUE(last_line(r.out).ends_with(kWork)) << last_line(r.out);
}

Prompt word(const char* label, const char* answer) { return {label, Read::Word, std::string(answer) + "\n"}; }
Prompt real(const char* label, const char* answer) { return {label, Read::Real, std::string(answer) + "\n"}; }
Prompt integer(const char* label, const char* answer) { return {label, Read::Integer, std::string(answer) + "\n"}; }
Prompt key(const char* label, const char* answer) { return {label, Read::Key, answer}; }
Prompt ranged(const char* label, const char* answer, std::int16_t low, std::int16_t high, Refusal refused,
              Refusal not_a_number) {
  return {label, Read::Integer, std::string(answer) + "\n", low, high, refused, not_a_number};
}

const std::vector<Program>& programs() {
  using R = Refusal;
  // clang-format off
  static const std::vector<Program> table = {
      // A failed read is never cleared: every later read fails, the choice
      // stays 0 and the run ends with the bad-choice message. The day count
      // outside the table is asked again while the reads succeed.
      {"gielda",
       {word("name1", "A"), real("price1", "100"), integer("shares1", "10"), word("name2", "B"),
        real("price2", "50"), integer("shares2", "20"), word("name3", "C"), real("price3", "20"),
        integer("shares3", "30"), ranged("days", "10", 1, 50, R::AsksAgain, R::Fails),
        ranged("scenario", "1", 1, 3, R::Fails, R::Fails), key("key", "\n")},
       gielda_completes,
       bad_choice,
       {}},
      // The same with formatted reads, which leave what they did not take.
      {"kursy",
       {integer("price1", "100"), integer("shares1", "10"), integer("price2", "50"), integer("shares2", "20"),
        integer("price3", "20"), integer("shares3", "30"), ranged("days", "6", 1, 50, R::AsksAgain, R::Fails),
        ranged("scenario", "1", 1, 3, R::Fails, R::Fails), key("listing_key", "a"), key("report_key", "b")},
       kursy_completes,
       bad_choice,
       {{"SYMULACJE_CLOCK", "0"}}},
      // A day count that can never come ends the run at the end of input.
      {"notowania",
       {real("price1", "100"), integer("shares1", "10"), real("price2", "50"), integer("shares2", "20"),
        real("price3", "20"), integer("shares3", "30"), ranged("days", "6", 1, 49, R::AsksAgain, R::Fails),
        key("key", "k")},
       notowania_completes,
       notowania_fails,
       {}},
      // A reply that is no number goes with the rest of its line and the
      // prompt comes back; at the end of input the run ends.
      {"harmonogram",
       {ranged("processors", "2", 1, 5, R::AsksAgain, R::AsksAgain),
        ranged("programs", "2", 1, 15, R::AsksAgain, R::AsksAgain),
        ranged("time1", "40", 30, 100, R::AsksAgain, R::AsksAgain),
        ranged("time2", "50", 30, 100, R::AsksAgain, R::AsksAgain), key("chart_key", "k")},
       harmonogram_completes,
       ended_at_end_of_input,
       {}},
      {"procesy",
       {ranged("processors", "2", 1, 10, R::AsksAgain, R::AsksAgain),
        ranged("programs", "2", 1, 10, R::AsksAgain, R::AsksAgain),
        ranged("time1", "5", 1, 50, R::AsksAgain, R::AsksAgain),
        ranged("time2", "7", 1, 50, R::AsksAgain, R::AsksAgain), key("chart_key", "a"), key("text_key", "b")},
       procesy_completes,
       ended_at_end_of_input,
       {}},
      // A straight fall of 16 passes; a failed read leaves the rest at zero
      // and the flight still runs.
      {"orbita",
       {real("planet_x", "320"), real("planet_y", "240"), real("planet_mass", "1000000"), real("ship_x", "420"),
        real("ship_y", "240"), real("angle", "0"), real("ship_mass", "1"), real("speed", "0"), real("step", "1"),
        key("chart_key", "a"), key("text_key", "b")},
       orbita_completes,
       orbita_completes,
       {}},
      {"stopnie", {integer("grade", "4"), key("key", "k")}, stopnie_completes, stopnie_fails, {}},
      {"staz", {integer("age", "30"), key("key", "k")}, staz_completes, staz_fails, {}},
  };
  // clang-format on
  return table;
}

// ---------------------------------------------------------------------------
// One case: a prompt, a reply, and what follows it

enum class Ending { Completes, Fails };

struct Case {
  std::string input;
  Ending ending;
};

std::string answers(const Program& p, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to; ++i) s += p.prompts[i].answer;
  return s;
}

bool later_reads(const Program& p, std::size_t prompt) {
  for (std::size_t i = prompt + 1; i < p.prompts.size(); ++i)
    if (p.prompts[i].read != Read::Key) return true;
  return false;
}

// The case for `reply` at `prompt`, followed by the end of input or, with
// `continued`, by the rest of the valid dialogue; nullopt when nothing would
// read a continuation.
std::optional<Case> make_case(const Program& p, std::size_t prompt, const Hostile& reply, bool continued) {
  const Prompt& q = p.prompts[prompt];
  const std::string before = answers(p, 0, prompt) + reply.typed;
  if (continued && !reply.line_ended) return std::nullopt;
  // The dialogue from the same prompt again, or from the next one.
  const auto again = [&]() -> std::optional<Case> {
    if (!continued) return Case{before, Ending::Fails};
    return Case{before + answers(p, prompt, p.prompts.size()), Ending::Completes};
  };
  const auto accepted = [&]() -> std::optional<Case> {
    if (!continued) return Case{before, later_reads(p, prompt) ? Ending::Fails : Ending::Completes};
    return Case{before + answers(p, prompt + 1, p.prompts.size()), Ending::Completes};
  };
  const auto failed = [&]() -> std::optional<Case> {
    if (continued) return std::nullopt;
    return Case{before, Ending::Fails};
  };

  // A key wait takes whatever comes, the end of input included.
  if (q.read == Read::Key) return accepted();
  switch (reply.seen) {
    case Seen::End: return failed();
    case Seen::Blank: return again();
    case Seen::NotANumber:
      if (q.read == Read::Word) return accepted();
      return q.not_a_number == Refusal::AsksAgain ? again() : failed();
    case Seen::Number:
      if (q.read != Read::Integer || (reply.value >= q.low && reply.value <= q.high)) return accepted();
      return q.refused == Refusal::AsksAgain ? again() : failed();
  }
  return std::nullopt;
}

struct PromptOf {
  std::size_t program;
  std::size_t prompt;
};

std::vector<PromptOf> every_prompt() {
  std::vector<PromptOf> all;
  for (std::size_t p = 0; p < programs().size(); ++p)
    for (std::size_t q = 0; q < programs()[p].prompts.size(); ++q) all.push_back({p, q});
  return all;
}

std::string label_of(const PromptOf& p) {
  const Program& program = programs()[p.program];
  return std::string(program.name) + "_" + program.prompts[p.prompt].label;
}

void PrintTo(const PromptOf& p, std::ostream* os) { *os << label_of(p); }

class HostileInput : public ::testing::TestWithParam<PromptOf> {};

TEST_P(HostileInput, EveryReplyEndsAsTheProgramSays) {
  const Program& p = programs()[GetParam().program];
  const std::size_t prompt = GetParam().prompt;
  for (const Hostile& reply : hostile_replies()) {
    for (bool continued : {false, true}) {
      const auto c = make_case(p, prompt, reply, continued);
      if (!c) continue;
      SCOPED_TRACE(std::string(reply.name) +
                   (continued ? ", then the rest of the dialogue" : ", then the end of input"));
      const RunResult r = run_program(p.name, c->input, p.env, kTimeLimitSeconds);
      if (c->ending == Ending::Completes)
        p.completes(r);
      else
        p.fails(r);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Prompts, HostileInput, ::testing::ValuesIn(every_prompt()),
                         [](const ::testing::TestParamInfo<PromptOf>& param_info) {
                           return label_of(param_info.param);
                         });

// A program left out of the table would go unchecked.
TEST(HostileInputDialogues, EveryProgramHasItsPrompts) {
  std::vector<std::string> described;
  for (const Program& p : programs()) described.emplace_back(p.name);
  EXPECT_EQ(described, std::vector<std::string>(std::begin(kProgramNames), std::end(kProgramNames)));
}

// The valid dialogues themselves complete: the rows above rest on them.
TEST(HostileInputDialogues, EachValidDialogueCompletes) {
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.name);
    p.completes(run_program(p.name, answers(p, 0, p.prompts.size()), p.env, kTimeLimitSeconds));
  }
}

}  // namespace
