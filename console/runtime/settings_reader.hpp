// Reading the settings of a run from the environment.
#pragma once

#include <cstdlib>
#include <stdexcept>

#include "devices/settings.hpp"

namespace symulacje {

// Lookup of one environment variable; nullptr when it is not set.
using Environment = const char* (*)(const char* name);
inline const char* process_environment(const char* name) { return std::getenv(name); }

// An invalid setting; the text names the variable and the value it had.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the settings, throwing SettingsError for an invalid one;
// `interactive` says whether standard input and output are both terminals,
// which makes the terminal the default device (unless TERM is dumb).
Settings read_settings(Environment env, bool interactive);

}  // namespace symulacje
