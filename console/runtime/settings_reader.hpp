// Reading the settings of a run from the environment.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "devices/settings.hpp"

namespace symulacje {

// Lookup of one environment variable; nullptr when it is not set.
using Environment = const char* (*)(const char* name);
inline const char* process_environment(const char* name) { return std::getenv(name); }

struct SettingsError {
  std::string message;
};

// Reads the settings; `interactive` says whether standard input and output
// are both terminals, which makes the terminal the default device.
std::optional<Settings> read_settings(Environment env, bool interactive, SettingsError& error);

}  // namespace symulacje
