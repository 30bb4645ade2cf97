/*
 * Turns the raw output of one 64-bit engine per case into ranges, probabilities and decimal text,
 * using none of the standard distributions, whose results may differ between libraries. Each draw
 * advances the engine, so the order of calls within a case is part of what its seed means. The
 * run's seed and count come from the environment or a default.
 */
#include "models/draw.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "support/program_run.hpp"

namespace symulacje::models {
namespace {

constexpr std::uint64_t kSuiteSeed = 19;

// Unset and empty both give the fallback; trailing text, as in "12x", throws instead of running
// with 12.
std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0') throw std::invalid_argument(std::string(name) + " must be a whole number");
  return value;
}

std::string shown(const std::string& text, std::size_t at) {
  // Whole UTF-8 characters only.
  std::size_t from = at < 60 ? 0 : at - 60;
  while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
  std::size_t to = std::min(text.size(), at + 60);
  while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
  std::string part;
  for (char c : text.substr(from, to - from))
    part += c == '\n' ? std::string("\\n") : c == '\r' ? "\\r" : c == '\t' ? "\\t" : std::string(1, c);
  return part;
}

}  // namespace

Draw::Draw(std::uint64_t seed, int index) : engine_(seed * 1000003u + static_cast<std::uint64_t>(index)) {}

long long Draw::between(long long low, long long high) {
  // low must not exceed high. For 0 to 9 the span is 10, and the remainder, 0 to 9, is added to
  // low.
  const auto span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<long long>(engine_() % span);
}

bool Draw::chance(double p) { return uniform(0, 1) < p; }

double Draw::uniform(double low, double high) {
  // The top 53 bits fit a double exactly, so the factor lies in [0, 1): chance(1) always holds and
  // chance(0) never does.
  return low + (high - low) * static_cast<double>(engine_() >> 11) * 0x1p-53;
}

std::string Draw::decimal(long long whole_low, long long whole_high, int max_decimals) {
  std::string text = std::to_string(between(whole_low, whole_high));
  const int decimals = static_cast<int>(between(0, max_decimals));
  // No digits means no point either, so "12." does not occur.
  if (decimals > 0) {
    text += '.';
    for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + between(0, 9));
  }
  return text;
}

std::uint64_t model_seed() { return setting("SYMULACJE_MODEL_SEED", kSuiteSeed); }

int model_count(int native, int launched) {
  int fallback = testing::under_launcher() ? launched : native;
#ifdef SYMULACJE_MODELS_SANITIZED
  // Programs built with the sanitizers start several times slower; the first
  // quarter of the cases still takes their hard cases through them.
  fallback = (fallback + 3) / 4;
#endif
  return static_cast<int>(setting("SYMULACJE_MODEL_COUNT", static_cast<std::uint64_t>(fallback)));
}

std::string first_difference(const std::string& expected, const std::string& actual) {
  // When one text is a prefix of the other, the mismatch is at the shorter one's end: "abc" and
  // "abcd" differ at byte 3.
  const auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto at = static_cast<std::size_t>(e - expected.begin());
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(expected.size()) + "/" +
         std::to_string(actual.size()) + "\n  model:   ..." + shown(expected, at) + "\n  program: ..." +
         shown(actual, at);
}

}  // namespace symulacje::models
