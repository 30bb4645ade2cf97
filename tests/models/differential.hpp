// The loop of a randomized differential test: draw a case, run the program,
// compare with the model, and say how to replay any case that differs.
#pragma once

#include <functional>
#include <string>

#include "models/draw.hpp"

namespace symulacje::models {

// Runs `count` cases; `run_case` draws its case and returns an empty text when
// the program agrees with the model, else what differs (with the input). Stops
// after a few disagreements. `stream` keeps the tests' draws apart.
void for_each_case(const std::string& stream, int count, const std::function<std::string(Draw&)>& run_case);

// A program's input as a C string literal, for a failure message.
std::string quoted(const std::string& input);

}  // namespace symulacje::models
