// The programs in terminals whose locale is not UTF-8: ASCII (LC_ALL=C) and
// ISO-8859-2. tmux speaks UTF-8 only, so each run has a raw pseudo-terminal
// of its own and what the program wrote is read back byte for byte.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/program_run.hpp"
#include "support/pty_run.hpp"

namespace {

using namespace std::chrono_literals;
using symulacje::testing::Command;
using symulacje::testing::find_on_path;
using symulacje::testing::PtyRun;
using symulacje::testing::Stream;

namespace fs = std::filesystem;

// An ISO-8859-2 Polish locale made for the test in a directory of its own
// (LOCPATH), so nothing of the machine's changes and no root is needed;
// empty when it cannot be made.
class Latin2Locale {
 public:
  Latin2Locale() : directory_(fs::temp_directory_path() / ("symulacje-locale-" + std::to_string(::getpid()))) {
    fs::create_directories(directory_);
    Command c;
    c.argv = {"localedef", "-i", "pl_PL", "-f", "ISO-8859-2", (directory_ / "pl_PL.ISO-8859-2").string()};
    c.output = Stream::null();
    c.error = Stream::null();
    made_ = !find_on_path("localedef").empty() && symulacje::testing::run_to_end(c, "", 60s).status.code == 0;
  }
  ~Latin2Locale() {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  std::string path() const { return made_ ? directory_.string() : std::string(); }

 private:
  fs::path directory_;
  bool made_ = false;
};

struct Locale {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
};

std::vector<Locale> locales() {
  static const Latin2Locale latin2;
  if (latin2.path().empty()) ADD_FAILURE() << "localedef could not make pl_PL.ISO-8859-2 (Debian package locales)";
  return {
      {"ASCII", {{"LC_ALL", "C"}}},
      {"ISO-8859-2", {{"LC_ALL", "pl_PL.ISO-8859-2"}, {"LOCPATH", latin2.path()}}},
  };
}

class TerminalLocale : public ::testing::Test {
 protected:
  void SetUp() override { SYMULACJE_SKIP_UNDER_LAUNCHER("this test runs the program on a terminal here"); }
};

// Whether a stream holds a byte from 0x80 to 0x9F: a C1 control to an
// ISO-8859 terminal, which would swallow what follows it.
bool has_c1_byte(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) return true;
  return false;
}

TEST_F(TerminalLocale, PolishTextArrivesInTheLocalesCharacterSet) {
  const std::string expected[] = {"Otrzymales dost",
                                  "Otrzyma\xB3"
                                  "e\xB6 dost"};
  std::size_t i = 0;
  for (const Locale& locale : locales()) {
    PtyRun run("stopnie", locale.env);
    run.type("3\r");
    EXPECT_TRUE(run.wait_for(expected[i])) << locale.name << ": " << ::testing::PrintToString(run.output());
    run.type("\r");
    const auto status = run.finish();
    ASSERT_TRUE(status) << locale.name;
    EXPECT_EQ(status->code, 0) << locale.name;
    EXPECT_FALSE(has_c1_byte(run.output())) << locale.name;
    if (i == 0) {
      for (char c : run.output()) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "ASCII only";
    }
    ++i;
  }
}

TEST_F(TerminalLocale, KeysTypedInTheLocalesCharacterSetAreTheLettersMeant) {
  struct Case {
    std::string prompt, typed, shown;
  };
  // The ASCII terminal types UTF-8 (so do most behind LC_ALL=C); the
  // ISO-8859-2 one types Latin-2: each sees "Łódź" as it can show it.
  const Case cases[] = {
      {"firmy ktorej akcje",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA\r",
       "zakupic: Lodz"},
      {"firmy kt\xF3rej akcje",
       "\xA3\xF3"
       "d\xBC\r",
       "zakupic: \xA3\xF3"
       "d\xBC"},
  };
  std::size_t i = 0;
  for (const Locale& locale : locales()) {
    const Case& c = cases[i++];
    PtyRun run("gielda", locale.env);
    ASSERT_TRUE(run.wait_for(c.prompt)) << locale.name << ": " << ::testing::PrintToString(run.output());
    run.type(c.typed);
    ASSERT_TRUE(run.wait_for("Wprowadz cene akcji")) << locale.name;
    run.type("\x03");  // Ctrl-C
    run.finish();
    // The screen left behind holds the answer as typed.
    const std::string output = run.output();
    EXPECT_NE(output.find(c.shown, output.rfind("WITAJ")), std::string::npos)
        << locale.name << ": " << ::testing::PrintToString(output);
    EXPECT_FALSE(has_c1_byte(output)) << locale.name;
  }
}

}  // namespace
