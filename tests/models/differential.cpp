/*
 * Runs seeded random cases through a callback and reports each disagreement as a GoogleTest
 * failure with the seed and index that replay it.
 */
#include "models/differential.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace symulacje::models {

void for_each_case(const std::string& stream, int count, const std::function<std::string(Draw&)>& run_case) {
  std::uint64_t salt = 1469598103934665603u;
  // The order of the characters counts, and the cast gives the same salt whether char is signed or
  // not.
  for (const char c : stream) salt = (salt ^ static_cast<unsigned char>(c)) * 1099511628211u;
  const std::uint64_t seed = model_seed();
  int failures = 0;
  for (int index = 0; index < count && failures < 5; ++index) {
    Draw draw(seed ^ salt, index);
    const std::string failure = run_case(draw);
    if (failure.empty()) continue;
    ++failures;
    // Non-fatal, so the loop goes on to the next case.
    ADD_FAILURE() << stream << ", case " << index << " of SYMULACJE_MODEL_SEED=" << seed << ":\n" << failure;
  }
}

std::string quoted(const std::string& input) {
  std::string text = "\"";
  for (const char c : input) {
    switch (c) {
      case '\n': text += "\\n"; break;
      case '"':
      case '\\': text += std::string("\\") + c; break;
      default: text += c;
    }
  }
  return text + "\"";
}

}  // namespace symulacje::models
