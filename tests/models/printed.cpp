/*
 * Runs vsnprintf twice, first to measure the text and then to write it into a buffer of that size.
 */
#include "models/printed.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace symulacje::models {

std::string printed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // Measuring uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> text(static_cast<std::size_t>(size) + 1);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  return std::string(text.data(), static_cast<std::size_t>(size));
}

}  // namespace symulacje::models
