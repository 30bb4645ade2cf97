/*
 * Reads the settings from a made-up environment and checks the defaults, the accepted and refused
 * values, and the errors. Each test fills one shared map, which a lookup function passed to the
 * reader consults in place of the real environment. The map outlives a test, so each test sets it
 * before its first read.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/settings_reader.hpp"

namespace symulacje {
namespace {

std::map<std::string, std::string> g_env;
// Returns null for a name that is not set, which the reader must tell apart from an empty value.
// The pointer leads into the map and holds only until the map is changed.
const char* fake_env(const char* name) {
  const auto it = g_env.find(name);
  return it == g_env.end() ? nullptr : it->second.c_str();
}

// The second argument says whether there is a terminal.
TEST(Settings, DefaultsFollowTheTerminal) {
  g_env.clear();
  EXPECT_EQ(read_settings(&fake_env, false).device, DeviceKind::Headless);
  EXPECT_EQ(read_settings(&fake_env, true).device, DeviceKind::Terminal);
  EXPECT_FALSE(read_settings(&fake_env, true).clock.has_value());
  // A terminal that cannot move the cursor gets the plain transcript.
  g_env = {{"TERM", "dumb"}};
  EXPECT_EQ(read_settings(&fake_env, true).device, DeviceKind::Headless);
  // A device named outright wins over what TERM suggests.
  g_env = {{"TERM", "dumb"}, {"SYMULACJE_DEVICE", "terminal"}};
  EXPECT_EQ(read_settings(&fake_env, true).device, DeviceKind::Terminal);
}

// Names are matched with their case, and an empty value is an error, not a default. The clock is
// judged by its value and not its length: eleven digits pass as 1, but 0004294967296 is still
// 2^32, one too many.
TEST(Settings, ValuesAndErrors) {
  struct Case {
    const char* name;
    const char* value;
    bool valid;
  };
  // clang-format off
  const Case cases[] = {
      {"SYMULACJE_DEVICE", "headless", true},    {"SYMULACJE_DEVICE", "window", true},
      {"SYMULACJE_DEVICE", "Terminal", false},   {"SYMULACJE_DEVICE", "", false},
      {"SYMULACJE_CLOCK", "0", true},            {"SYMULACJE_CLOCK", "4294967295", true},
      {"SYMULACJE_CLOCK", "4294967296", false},  {"SYMULACJE_CLOCK", "-1", false},
      {"SYMULACJE_CLOCK", "12s", false},         {"SYMULACJE_CLOCK", "", false},
      {"SYMULACJE_CLOCK", "00000000001", true},  {"SYMULACJE_CLOCK", "0004294967296", false},
      {"SYMULACJE_SNAPSHOTS", "/tmp/x", true},   {"SYMULACJE_SNAPSHOTS", "", false},
      {"SYMULACJE_FINAL_SCREEN", "keep", true},  {"SYMULACJE_FINAL_SCREEN", "none", true},
      {"SYMULACJE_FINAL_SCREEN", "no", false},   {"SYMULACJE_FINAL_SCREEN", "", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    g_env = {{c.name, c.value}};
    try {
      read_settings(&fake_env, false);
      // Reached only when nothing was thrown, so a bad value that was accepted fails here.
      EXPECT_TRUE(c.valid) << c.name << "=" << c.value;
    } catch (const SettingsError& e) {
      EXPECT_FALSE(c.valid) << c.name << "=" << c.value;
      // The message has to name the variable at fault.
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
  }
  g_env = {{"SYMULACJE_CLOCK", "4294967295"}};
  EXPECT_EQ(read_settings(&fake_env, false).clock, 4294967295u);
  g_env = {{"SYMULACJE_CLOCK", "00000000005"}};
  EXPECT_EQ(read_settings(&fake_env, false).clock, 5u);
  // A run leaves its last screen behind unless told otherwise.
  g_env.clear();
  EXPECT_TRUE(read_settings(&fake_env, true).keep_final_screen);
  g_env = {{"SYMULACJE_FINAL_SCREEN", "none"}};
  EXPECT_FALSE(read_settings(&fake_env, true).keep_final_screen);
}

}  // namespace
}  // namespace symulacje
