// The programs played in a real terminal (tmux at 80x25): what shows, in
// which colours, how keys arrive, and the terminal left sane on every way
// out. The headless snapshots of the same answers are the reference for what
// the screen must show.
#include "e2e/terminal_tmux.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "support/base64.hpp"
#include "support/program_run.hpp"

namespace {

using symulacje::testing::Image;
using symulacje::testing::run_command;
using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using symulacje::testing::StyledCell;
using symulacje::testing::StyledScreen;
using symulacje::testing::TmuxOptions;
using symulacje::testing::TmuxRun;

// clang-format off
constexpr std::array<std::array<int, 3>, 16> kPalette = {{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85},
    {255, 255, 255},
}};
// clang-format on
// The screen's colour numbers as the terminal numbers them, and their
// nearest entries of the 256-colour palette.
constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr std::array<int, 16> k256 = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

enum class Colours { Direct, Palette256, Basic16 };

std::string colour_name(int colour, Colours mode) {
  const auto& c = kPalette[static_cast<std::size_t>(colour)];
  switch (mode) {
    case Colours::Direct:
      return "rgb:" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    case Colours::Palette256: return "256:" + std::to_string(k256[static_cast<std::size_t>(colour)]);
    case Colours::Basic16: return "ansi:" + std::to_string(kAnsi[static_cast<std::size_t>(colour)]);
  }
  return {};
}

// The colour number a direct colour names; -1 for anything else.
int colour_number(const std::string& name) {
  for (int c = 0; c < 16; ++c)
    if (name == colour_name(c, Colours::Direct)) return c;
  return -1;
}

TmuxOptions options(std::vector<std::pair<std::string, std::string>> env) {
  TmuxOptions o;
  o.env = std::move(env);
  return o;
}
const std::pair<std::string, std::string> kTrueColour{"COLORTERM", "truecolor"};

bool program_exists(const std::string& name) {
  return std::filesystem::exists(symulacje::testing::program_directory() / name);
}

class TerminalTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    SYMULACJE_SKIP_UNDER_LAUNCHER("this test runs the program in a terminal (tmux) here");
    SYMULACJE_SKIP_WITHOUT("tmux");
  }
};

// Whether the test binary was built with AddressSanitizer, whose own
// handler then reports a crash (and exits with 1) after the terminal is
// restored.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

void expect_clean_errors(const TmuxRun& run) {
  const std::string errors = run.errors();
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    EXPECT_EQ(errors.find(marker), std::string::npos) << errors;
}

// The terminal's screen must be the text screen of a headless snapshot,
// character for character and colour for colour.
void expect_screen_matches(const StyledScreen& screen, const std::vector<std::string>& rows,
                           const std::vector<std::vector<std::uint8_t>>& attributes, Colours mode) {
  ASSERT_GE(screen.size(), 25u);
  ASSERT_EQ(rows.size(), 25u);
  int mismatches = 0;
  int erased_background = -1;
  for (std::size_t r = 0; r < 25; ++r) {
    std::string text;
    for (std::size_t c = 0; c < 80; ++c) {
      const StyledCell& cell = screen[r][c];
      text += cell.text;
      const int attr = attributes[r][c];
      const bool blank = cell.text == " ";
      // An erased blank shows no colour to capture-pane (the renderer's unit
      // tests check that the erase sets the background first); the screen
      // is erased in one background, so all of them must have that one.
      if (cell.cleared) {
        if (erased_background < 0) erased_background = (attr >> 4) & 7;
        if ((attr & 0x80) != 0 || ((attr >> 4) & 7) != erased_background) {
          if (++mismatches <= 5) ADD_FAILURE() << "row " << r << " column " << c << " erased, attribute " << attr;
        }
        continue;
      }
      if ((!blank && cell.foreground != colour_name(attr & 15, mode)) ||
          cell.background != colour_name((attr >> 4) & 7, mode) || cell.blink != ((attr & 0x80) != 0)) {
        if (++mismatches <= 5)
          ADD_FAILURE() << "row " << r << " column " << c << " '" << cell.text << "' " << cell.foreground << " on "
                        << cell.background << ", attribute " << attr;
      }
    }
    EXPECT_EQ(text, rows[r]) << "row " << r;
  }
  EXPECT_EQ(mismatches, 0);
}

const std::vector<std::string> kWorkedGame = {"A", "100", "10", "B", "50", "20", "C", "20", "30", "10", "1"};
std::string joined(const std::vector<std::string>& answers) {
  std::string s;
  for (const auto& a : answers) s += a + "\n";
  return s;
}

TEST_F(TerminalTmux, GieldaShowsItsScreenInExactColoursAndLeavesItOnTheNormalScreen) {
  const RunResult reference = run_program("gielda", joined(kWorkedGame) + "\n");
  ASSERT_EQ(reference.exit_code, 0);
  TmuxRun run("gielda", options({kTrueColour}));
  ASSERT_TRUE(run.wait_for_text("Wprowadz nazwe 1 firmy"));
  EXPECT_EQ(run.format("#{alternate_on}"), "1");
  // The cursor stands behind the prompt, where the reply goes.
  EXPECT_EQ(run.format("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 52,2");
  for (const auto& a : kWorkedGame) run.answer(a);
  ASSERT_TRUE(run.wait_for_text("Niestety grajac na gieldzie straciles 156.32 zlotych."));
  expect_screen_matches(run.styled(), reference.rows(1), reference.attributes(1), Colours::Direct);

  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.stty_after(), run.stty_before());
  EXPECT_EQ(run.format("#{alternate_on} #{cursor_flag}"), "0 1");
  // The last screen stays on the normal screen, colours and all; printing
  // its 25 rows pushed the first one off the top.
  const auto rows = run.rows();
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(rows[23], "Niestety grajac na gieldzie straciles 156.32 zlotych.");
  EXPECT_EQ(rows[12], "KONCEPCJA ROWNOPRAWDOPODOBNA:");
  const StyledScreen after = run.styled();
  EXPECT_EQ(after[23][0].foreground, colour_name(6, Colours::Direct));
  // Whole rows in their colours, blanks too, so that a light theme shows
  // the screen as one black block; beyond the 80 columns, nothing.
  int uncoloured = 0;
  for (std::size_t r = 0; r < 24; ++r)
    for (std::size_t c = 0; c < 80; ++c)
      uncoloured += after[r][c].cleared || after[r][c].background != colour_name(0, Colours::Direct);
  EXPECT_EQ(uncoloured, 0);
  expect_clean_errors(run);
}

TEST_F(TerminalTmux, ColoursFallBackToThe256PaletteAndToTheSixteen) {
  const RunResult reference = run_program("gielda", joined(kWorkedGame) + "\n");
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    Colours mode;
  };
  const Case cases[] = {
      {{{"TERM", "xterm-256color"}}, Colours::Palette256},
      {{{"TERM", "linux"}}, Colours::Basic16},
  };
  for (const Case& c : cases) {
    TmuxRun run("gielda", options(c.env));
    for (const auto& a : kWorkedGame) run.answer(a);
    ASSERT_TRUE(run.wait_for_text("Niestety grajac"));
    expect_screen_matches(run.styled(), reference.rows(1), reference.attributes(1), c.mode);
    // Brown: 130 of the 256, the terminal's colour 3 of the 16.
    EXPECT_EQ(run.styled()[24][0].foreground, c.mode == Colours::Palette256 ? "256:130" : "ansi:3");
  }
}

TEST_F(TerminalTmux, HarmonogramDialogueIsGreenInItsBox) {
  if (!program_exists("harmonogram")) GTEST_SKIP() << "harmonogram is not built yet";
  // At the end of the input the dialogue stands at its first question.
  const RunResult reference = run_program("harmonogram", "");
  TmuxRun run("harmonogram", options({kTrueColour}));
  ASSERT_TRUE(run.wait_for_text("Podaj ilosc procesorow (1-5):"));
  const StyledScreen screen = run.styled();
  expect_screen_matches(screen, reference.rows(reference.last()), reference.attributes(reference.last()),
                        Colours::Direct);
  EXPECT_EQ(screen[0][15].text, "\u2554");
  EXPECT_EQ(screen[0][15].foreground, "rgb:0,170,0");
  EXPECT_EQ(screen[19][0].foreground, "rgb:0,170,0");
}

TEST_F(TerminalTmux, PolishLettersAndBackspaceEditTheAnswers) {
  TmuxRun run("gielda", options({kTrueColour}));
  ASSERT_TRUE(run.wait_for_text("której akcje"));  // code page 852 shown as UTF-8
  run.type("Łódx");
  run.keys("BSpace");
  run.type("ź");
  ASSERT_TRUE(run.wait_for_text("zakupic: Łódź"));
  run.keys("Enter");
  run.type("1009");
  run.keys("BSpace");
  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_text("Wprowadz ilosc akcji"));
  run.keys("Up");  // an extended key means nothing to the line
  run.type("25");
  run.keys("BSpace");
  run.keys("BSpace");
  run.answer("10");
  for (std::size_t i = 3; i < kWorkedGame.size(); ++i) run.answer(kWorkedGame[i]);
  ASSERT_TRUE(run.wait_for_text("spolki Łódź przed gra:"));
  bool found = false;
  for (const auto& row : run.rows()) found = found || row == "Wartosc akcji spolki Łódź przed gra: 1000.00";
  EXPECT_TRUE(found);
  run.keys("C-c");
  ASSERT_TRUE(run.wait_for_exit());
}

int half_blocks_shown(TmuxRun& run) {
  int count = 0;
  for (const auto& row : run.rows())
    for (std::size_t at = row.find("\u2580"); at != std::string::npos; at = row.find("\u2580", at + 1)) ++count;
  return count;
}

TEST_F(TerminalTmux, FunctionKeyInEveryEncodingSatisfiesBothKeyWaitsOfOrbita) {
  if (!program_exists("orbita")) GTEST_SKIP() << "orbita is not built yet";
  // A ship within 30 pixels of the planet: one pass, then the key waits.
  const std::vector<std::string> answers = {"320", "240", "1000", "330", "240", "0", "1", "0", "1"};
  const std::string encodings[] = {"\x1bOP", "\x1b[11~", "\x1b[[A", "\x1b[1;2P"};
  for (const std::string& f1 : encodings) {
    TmuxRun run("orbita", options({kTrueColour}));
    // The dialogue is typed on the open surface and stays readable there.
    ASSERT_TRUE(run.wait_for_text("Parametry planety"));
    for (const auto& a : answers) run.answer(a);
    ASSERT_TRUE(run.wait_until([&] { return half_blocks_shown(run) > 0; })) << "the picture never showed";
    EXPECT_EQ(run.format("#{cursor_flag}"), "0") << "no cursor over the picture";
    run.bytes(f1);
    ASSERT_TRUE(run.wait_for_exit()) << ::testing::PrintToString(f1) << " did not end orbita";
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(run.stty_after(), run.stty_before());
    expect_clean_errors(run);
  }
}

TEST_F(TerminalTmux, EveryWayOutLeavesTheTerminalAsItWas) {
  struct Case {
    const char* name;
    int signal;  // 0: Ctrl-C typed
    int status;
  };
  const Case cases[] = {
      {"Ctrl-C", 0, 130},
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
      {"SIGSEGV", SIGSEGV, kSanitized ? 1 : 128 + SIGSEGV},
  };
  for (const Case& c : cases) {
    TmuxRun run("gielda", options({kTrueColour}));
    ASSERT_TRUE(run.wait_for_text("Wprowadz nazwe 1 firmy")) << c.name;
    run.type("Abc");
    ASSERT_TRUE(run.wait_for_text("zakupic: Abc")) << c.name;
    if (c.signal == 0) {
      run.keys("C-c");
    } else {
      const int pid = run.program_pid();
      ASSERT_GT(pid, 0) << c.name;
      ::kill(pid, c.signal);
    }
    ASSERT_TRUE(run.wait_for_exit()) << c.name;
    EXPECT_EQ(run.exit_status(), c.status) << c.name;
    EXPECT_EQ(run.stty_after(), run.stty_before()) << c.name;
    EXPECT_EQ(run.format("#{alternate_on} #{cursor_flag}"), "0 1") << c.name;
    if (c.signal == 0) {
      // An ordinary exit: the last screen is left on the normal screen.
      const auto rows = run.rows();
      ASSERT_GE(rows.size(), 3u);
      EXPECT_EQ(rows[0], "WITAJ W PROGRAMIE SYMULUJACYM GRE NA GIELDZIE!");
      EXPECT_EQ(rows[2], "Wprowadz nazwe 1 firmy której akcje chcesz zakupic: Abc");
    }
  }
}

TEST_F(TerminalTmux, SmallTerminalGetsAMessageAndAResizeRedraws) {
  TmuxRun run("gielda", options({kTrueColour}));
  ASSERT_TRUE(run.wait_for_text("Wprowadz nazwe 1 firmy"));
  run.type("Kolej");
  ASSERT_TRUE(run.wait_for_text("zakupic: Kolej"));
  const auto before = run.rows();
  run.resize(60, 20);
  ASSERT_TRUE(run.wait_for_text("Terminal too small: 80x25 needed, now 60x20."));
  // Keys typed while the screen cannot be seen are not taken into the answer
  // (given time to be read before the terminal grows again).
  run.type("zz");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  run.resize(80, 25);
  ASSERT_TRUE(run.wait_until([&] { return run.rows() == before; })) << "the screen was not drawn again";
  // Typing goes on where it was.
  run.type("e");
  ASSERT_TRUE(run.wait_for_text("zakupic: Koleje"));
  run.keys("C-c");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_EQ(run.stty_after(), run.stty_before());
}

// A terminal that cannot move the cursor (TERM=dumb) gets the transcript:
// no sequences at all, replies typed as lines, each shown once.
TEST_F(TerminalTmux, DumbTerminalGetsThePlainTranscriptAndEachReplyOnce) {
  TmuxOptions o = options({{"TERM", "dumb"}});
  o.record_output = true;
  TmuxRun run("gielda", o);
  ASSERT_TRUE(run.wait_for_text("Wprowadz nazwe 1 firmy"));
  run.answer("Abc");
  ASSERT_TRUE(run.wait_for_text("Wprowadz cene akcji"));
  const auto rows = run.rows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Wprowadz nazwe 1 firmy której akcje chcesz zakupic: Abc"), 1);
  for (const auto& row : rows) EXPECT_FALSE(row.starts_with("Abc")) << row;
  run.keys("C-d");  // the end of input: gielda's laid-down ending
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.stty_after(), run.stty_before());
  EXPECT_EQ(run.recorded_output().find('\x1b'), std::string::npos);
}

TEST_F(TerminalTmux, CtrlZSuspendsWithTheTerminalRestoredAndFgRedraws) {
  TmuxOptions o = options({kTrueColour});
  o.from_shell = true;
  TmuxRun run("gielda", o);
  ASSERT_TRUE(run.wait_for_text("Wprowadz nazwe 1 firmy"));
  run.type("Ab");
  ASSERT_TRUE(run.wait_for_text("zakupic: Ab"));
  run.keys("C-z");
  ASSERT_TRUE(run.wait_for_text("Stopped"));
  EXPECT_EQ(run.format("#{alternate_on} #{cursor_flag}"), "0 1");
  run.answer("fg");
  ASSERT_TRUE(run.wait_for_text("zakupic: Ab"));
  EXPECT_EQ(run.format("#{alternate_on}"), "1");
  // Raw again: a key shows once, from the program's own echo.
  run.type("c");
  ASSERT_TRUE(run.wait_for_text("zakupic: Abc"));
  run.keys("C-c");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_EQ(run.exit_status(), 130);
  EXPECT_EQ(run.stty_after(), run.stty_before());
}

// The schedule whose chart the picture tests look at.
const std::vector<std::string> kSchedule = {"3", "6", "100", "80", "65", "50", "40", "30"};

// The first snapshot of a run taken while the surface was open.
int first_graphics_snapshot(const RunResult& r) {
  for (int n = 1; n <= r.last(); ++n)
    if (r.is_graphics(n)) return n;
  return 0;
}

TEST_F(TerminalTmux, HalfBlockChartKeepsEveryBarAndLine) {
  if (!program_exists("harmonogram")) GTEST_SKIP() << "harmonogram is not built yet";
  TmuxOptions o = options({kTrueColour, {"SYMULACJE_PICTURES", "blocks"}});
  TmuxRun run("harmonogram", o);
  ASSERT_TRUE(run.wait_for_text("Podaj ilosc procesorow"));
  for (const auto& a : kSchedule) run.answer(a);
  ASSERT_TRUE(run.wait_until([&] { return half_blocks_shown(run) > 100; })) << "no half-block picture";
  // The chart's surface from a headless run of the same answers.
  const RunResult reference = run_program("harmonogram", joined(kSchedule));
  const int chart = first_graphics_snapshot(reference);
  ASSERT_GT(chart, 0);
  const Image surface = reference.image(chart);
  const StyledScreen screen = run.styled();
  std::map<int, int> colours_seen;
  int wrong = 0, characters = 0;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      const StyledCell& cell = screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      // The chart's texts are characters; the picture shows around them.
      if (cell.text != "\u2580" && cell.text != " ") {
        ++characters;
        continue;
      }
      for (int half = 0; half < 2; ++half) {
        const int y0 = (2 * row + half) * 480 / 50, y1 = (2 * row + half + 1) * 480 / 50;
        std::array<int, 16> count{};
        for (int y = y0; y < y1; ++y)
          for (int x = column * 8; x < column * 8 + 8; ++x) ++count[surface.at(x, y)];
        // A blank is both halves in its background colour.
        // An erased blank is black: the dialogue's screen was erased in
        // black, the colour of most of its blanks.
        const int shown =
            cell.cleared ? 0 : colour_number(half == 0 && cell.text != " " ? cell.foreground : cell.background);
        ++colours_seen[shown];
        // Every half shows a colour its block has; a block holding a bar
        // (colours 1 to 8, which no text has) is never shown black.
        int bar = 0;
        for (std::size_t c = 1; c <= 8; ++c) bar += count[c];
        if (shown < 0 || (shown != 0 && count[static_cast<std::size_t>(shown)] == 0) || (shown == 0 && bar > 0))
          ++wrong;
      }
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(characters, 50);
  // The six bars (colours 1 to 6) and the yellow axes show.
  for (int c : {1, 2, 3, 4, 5, 6, 14}) EXPECT_GT(colours_seen[c], 0) << "colour " << c;
  // The horizontal axis at y 459-461 is a line of yellow across the chart.
  int axis = 0;
  for (int column = 6; column < 78; ++column)
    axis += screen[23][static_cast<std::size_t>(column)].background == colour_name(14, Colours::Direct) ||
            screen[24][static_cast<std::size_t>(column)].foreground == colour_name(14, Colours::Direct);
  EXPECT_GT(axis, 60);
  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.stty_after(), run.stty_before());
  expect_clean_errors(run);
}

// A screen row with each half block as '#', so that a character is a byte.
std::string plain(std::string row) {
  for (std::size_t at = row.find("\u2580"); at != std::string::npos; at = row.find("\u2580", at + 1))
    row.replace(at, 3, "#");
  return row;
}

bool word_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '[' || c == ']' || c == '='; }

// The words of a row: runs of letters, digits, brackets and '='.
std::vector<std::string> words(const std::string& row) {
  std::vector<std::string> out;
  std::string word;
  for (char c : plain(row) + " ") {
    if (word_character(c)) {
      word += c;
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

// Where a word stands alone on the screen, the lowest row first: row and
// column, or -1, -1.
std::pair<int, int> find_word(const std::vector<std::string>& rows, const std::string& word) {
  for (std::size_t r = rows.size(); r-- > 0;) {
    const std::string row = plain(rows[r]);
    for (std::size_t at = row.find(word); at != std::string::npos; at = row.find(word, at + 1)) {
      const bool starts = at == 0 || !word_character(row[at - 1]);
      const bool ends = at + word.size() >= row.size() || !word_character(row[at + word.size()]);
      if (starts && ends) return {static_cast<int>(r), static_cast<int>(at)};
    }
  }
  return {-1, -1};
}

TEST_F(TerminalTmux, ChartTextsReadAsCharactersAtEverySize) {
  if (!program_exists("harmonogram") || !program_exists("procesy")) GTEST_SKIP() << "the charts are not built yet";
  struct Case {
    std::string program;
    std::vector<std::string> answers;
    int columns, rows;
    std::vector<std::string> texts;
    std::string completion;
    int axis_step, axis_numbers;
  };
  const std::vector<std::string> two = {"CZAS[s]", "PROCESOR", "Z1", "Z2", "Z3", "Z4", "P1", "P2"};
  std::vector<std::string> ten = {"CZAS[s]", "PROCESOR"};
  for (int i = 1; i <= 10; ++i) ten.insert(ten.end(), {"Z" + std::to_string(i), "P" + std::to_string(i)});
  const std::vector<std::string> two_answers = {"2", "4", "30", "50", "40", "50"};
  const Case cases[] = {
      {"harmonogram", two_answers, 80, 25, two, "90", 40, 14},
      {"harmonogram", two_answers, 160, 60, two, "90", 40, 14},
      {"procesy", {"10", "10", "50", "45", "40", "35", "30", "25", "20", "3", "2", "1"}, 80, 25, ten, "50", 5, 10},
  };
  for (const Case& c : cases) {
    const std::string name = c.program + " " + std::to_string(c.columns) + "x" + std::to_string(c.rows);
    TmuxOptions o = options({kTrueColour, {"SYMULACJE_PICTURES", "blocks"}});
    o.columns = c.columns;
    o.rows = c.rows;
    TmuxRun run(c.program, o);
    ASSERT_TRUE(run.wait_for_text("Podaj ilosc procesorow")) << name;
    if (c.columns > 80) {
      // The text screen keeps to its 80x25 cells; beyond them the terminal
      // keeps its own colours.
      const StyledScreen dialogue = run.styled();
      EXPECT_TRUE(dialogue[0][100].cleared && dialogue[0][100].background == "default") << name;
      EXPECT_EQ(dialogue[30][0].background, "default") << name;
    }
    for (const auto& a : c.answers) run.answer(a);
    ASSERT_TRUE(run.wait_for_text("czas zakonczenia wszystkich zadan =")) << name;
    ASSERT_TRUE(run.wait_until([&] { return half_blocks_shown(run) > 50; })) << name;
    const auto rows = run.rows();
    for (const auto& text : c.texts) EXPECT_GE(find_word(rows, text).first, 0) << name << ": no " << text;

    // The completion time and its unit follow the line's text.
    const int completion_row = find_word(rows, "zadan").first;
    ASSERT_GE(completion_row, 0) << name;
    const auto line = words(rows[static_cast<std::size_t>(completion_row)]);
    ASSERT_GE(line.size(), 3u) << name;
    EXPECT_EQ(std::vector<std::string>(line.end() - 3, line.end()), (std::vector<std::string>{"=", c.completion, "s"}))
        << name;
    // The time axis numbers in order on one row.
    const std::string last_number = std::to_string(c.axis_step * c.axis_numbers);
    const auto [axis_row, axis_column] = find_word(rows, last_number);
    ASSERT_GE(axis_row, 0) << name;
    std::vector<std::string> numbers, expected;
    for (const auto& w : words(rows[static_cast<std::size_t>(axis_row)]))
      if (std::isdigit(static_cast<unsigned char>(w[0]))) numbers.push_back(w);
    for (int i = 1; i <= c.axis_numbers; ++i) expected.push_back(std::to_string(i * c.axis_step));
    EXPECT_EQ(numbers, expected) << name;

    const StyledScreen screen = run.styled();
    auto cell_at = [&](const std::string& word) {
      const auto [r, column] = find_word(rows, word);
      return screen[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)];
    };
    // In their colours: the axis title yellow, a bar label white on its bar.
    EXPECT_EQ(cell_at("CZAS[s]").foreground, colour_name(14, Colours::Direct)) << name;
    if (c.program == "harmonogram") {
      EXPECT_EQ(cell_at("Z2").foreground, colour_name(15, Colours::Direct)) << name;
      EXPECT_EQ(cell_at("Z2").background, colour_name(1, Colours::Direct)) << name;
    }
    if (c.columns > 80) {
      // Twice the detail: the picture is 160 columns wide and 50 rows high,
      // and below it the terminal keeps its own colours.
      EXPECT_GT(axis_column, 140) << name;
      for (std::size_t r = 50; r < 60; ++r)
        EXPECT_TRUE(screen[r][0].cleared && screen[r][0].background == "default") << name << " row " << r;
    }
    run.keys("Enter");
    if (c.program == "procesy") run.keys("Enter");
    ASSERT_TRUE(run.wait_for_exit()) << name;
    EXPECT_EQ(run.exit_status(), 0) << name;
    expect_clean_errors(run);
  }
}

TEST_F(TerminalTmux, OrbitaDialogueRowsHoldOnlyTheTypedText) {
  if (!program_exists("orbita")) GTEST_SKIP() << "orbita is not built yet";
  TmuxRun run("orbita", options({kTrueColour}));
  ASSERT_TRUE(run.wait_for_text("Parametry planety"));
  for (const char* a : {"420", "240", "1000000"}) run.answer(a);
  run.type("33");
  run.keys("BSpace");
  ASSERT_TRUE(run.wait_until([&] { return run.rows().size() > 6 && run.rows()[6] == "x= 3"; }));
  const auto rows = run.rows();
  const std::vector<std::string> expected = {"Parametry planety", "x= 420", "y= 240", "masa= 1000000", "",
                                             "Parametry statku",  "x= 3"};
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(rows[r], r < expected.size() ? expected[r] : "") << "row " << r;
  run.keys("C-c");
  ASSERT_TRUE(run.wait_for_exit());
  expect_clean_errors(run);
}

// The parameters of every rendition (SGR) sequence in a stream.
std::vector<std::vector<int>> renditions(const std::string& stream) {
  std::vector<std::vector<int>> out;
  for (std::size_t at = stream.find("\x1b["); at != std::string::npos; at = stream.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < stream.size() && (std::isdigit(static_cast<unsigned char>(stream[end])) || stream[end] == ';')) ++end;
    if (end >= stream.size() || stream[end] != 'm') continue;
    std::vector<int> p;
    std::stringstream parts(stream.substr(at + 2, end - at - 2));
    for (std::string n; std::getline(parts, n, ';');) p.push_back(n.empty() ? 0 : std::stoi(n));
    out.push_back(p);
  }
  return out;
}

TEST_F(TerminalTmux, LinuxConsoleGetsOnlyItsEightBackgroundsAndOneColouredAxis) {
  if (!program_exists("harmonogram")) GTEST_SKIP() << "harmonogram is not built yet";
  TmuxOptions o = options({{"TERM", "linux"}, {"SYMULACJE_PICTURES", "blocks"}});
  o.record_output = true;
  TmuxRun run("harmonogram", o);
  ASSERT_TRUE(run.wait_for_text("Podaj ilosc procesorow"));
  for (const auto& a : kSchedule) run.answer(a);
  // The time axis (y 459-461: the lower half of row 23) is one yellow line
  // in the foreground wherever it crosses black (over the bars the bars'
  // colours have most of those cells, as in every terminal).
  const RunResult reference = run_program("harmonogram", joined(kSchedule));
  const Image surface = reference.image(first_graphics_snapshot(reference));
  // The cells of row 23 (y 441-460) with no bar in them.
  std::vector<std::size_t> black;
  for (int column = 6; column < 70; ++column) {
    bool bar = false;
    for (int y = 441; y < 459; ++y)
      for (int x = column * 8; x < column * 8 + 8; ++x) bar = bar || (surface.at(x, y) != 0 && surface.at(x, y) != 14);
    if (!bar) black.push_back(static_cast<std::size_t>(column));
  }
  const int over_black = static_cast<int>(black.size());
  int axis = 0;
  const bool shown = run.wait_until([&] {
    const StyledScreen screen = run.styled();
    axis = 0;
    for (std::size_t column : black)
      axis += screen[23][column].text == "\u2584" && screen[23][column].foreground == "ansi:11";
    return axis == over_black;
  });
  EXPECT_GT(over_black, 20);
  EXPECT_TRUE(shown) << axis << " of " << over_black << " cells of the axis are yellow lower halves";
  int bright_backgrounds = 0, renditions_seen = 0;
  for (const auto& p : renditions(run.recorded_output())) {
    ++renditions_seen;
    for (int n : p) bright_backgrounds += n >= 100 && n <= 107;
  }
  EXPECT_GT(renditions_seen, 10);
  EXPECT_EQ(bright_backgrounds, 0);
  run.keys("Enter");
  ASSERT_TRUE(run.wait_for_exit());
  expect_clean_errors(run);
}

// An RGB picture read from any PNG.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool deflated = false;  // a kitty image whose pixels came deflated
};

RgbImage read_rgb_png(const std::filesystem::path& path) {
  RgbImage image;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return RgbImage{};
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.rgb.resize(static_cast<std::size_t>(image.width * image.height * 3));
  for (int y = 0; y < image.height; ++y) png_read_row(png, image.rgb.data() + y * image.width * 3, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

// The last complete control string in `stream` that starts with `opening`
// and ends with the string terminator.
std::string last_control_string(const std::string& stream, const std::string& opening) {
  const std::size_t start = stream.rfind(opening);
  if (start == std::string::npos) return {};
  const std::size_t end = stream.find("\x1b\\", start);
  if (end == std::string::npos) return {};
  return stream.substr(start, end + 2 - start);
}

// The colour number whose palette colour `rgb` is (within 2 in every
// channel: sixel colours travel as whole percents); -1 for none.
int palette_colour(const unsigned char* rgb) {
  for (int c = 0; c < 16; ++c) {
    const auto& p = kPalette[static_cast<std::size_t>(c)];
    if (std::abs(p[0] - rgb[0]) <= 2 && std::abs(p[1] - rgb[1]) <= 2 && std::abs(p[2] - rgb[2]) <= 2) return c;
  }
  return -1;
}

// Pixels of `picture` that are not the colour of the surface's pixel.
int pixels_differing(const RgbImage& picture, const Image& surface) {
  if (picture.width != surface.width || picture.height != surface.height) return surface.width * surface.height;
  int wrong = 0;
  for (int y = 0; y < surface.height; ++y)
    for (int x = 0; x < surface.width; ++x)
      if (palette_colour(&picture.rgb[static_cast<std::size_t>((y * surface.width + x) * 3)]) != surface.at(x, y))
        ++wrong;
  return wrong;
}

// The last sixel image in the stream, decoded by libsixel's own sixel2png.
RgbImage decode_last_sixel(const std::string& stream, const std::filesystem::path& directory) {
  const std::string sixel = last_control_string(stream, "\x1bP");
  if (sixel.empty()) return {};
  std::ofstream(directory / "frame.six", std::ios::binary) << sixel;
  std::filesystem::remove(directory / "frame.png");
  run_command({"sixel2png", "-i", (directory / "frame.six").string(), "-o", (directory / "frame.png").string()});
  return read_rgb_png(directory / "frame.png");
}

using symulacje::testing::base64_decode;

// The last whole kitty image in the stream (an "a=T" command and the pieces
// after it up to the one with m=0), decoded.
RgbImage decode_last_kitty(const std::string& stream) {
  const std::size_t start = stream.rfind("\x1b_Ga=T");
  if (start == std::string::npos) return {};
  std::string payload;
  RgbImage image;
  for (std::size_t at = start;;) {
    if (stream.compare(at, 3, "\x1b_G") != 0) return {};
    const std::size_t end = stream.find("\x1b\\", at);
    if (end == std::string::npos) return {};
    const std::string body = stream.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    const std::string keys = "," + body.substr(0, semicolon) + ",";
    payload += body.substr(semicolon + 1);
    if (keys.find(",s=") != std::string::npos) image.width = std::stoi(keys.substr(keys.find(",s=") + 3));
    if (keys.find(",v=") != std::string::npos) image.height = std::stoi(keys.substr(keys.find(",v=") + 3));
    if (keys.find(",o=z,") != std::string::npos) image.deflated = true;
    at = end + 2;
    if (keys.find(",m=0,") != std::string::npos) break;
  }
  const std::string packed = base64_decode(payload);
  image.rgb.resize(static_cast<std::size_t>(image.width * image.height * 3));
  if (!image.deflated) {
    if (packed.size() != image.rgb.size()) return {};
    std::copy(packed.begin(), packed.end(), image.rgb.begin());
    return image;
  }
  uLongf size = image.rgb.size();
  if (uncompress(image.rgb.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
      size != image.rgb.size())
    return {};
  return image;
}

TEST_F(TerminalTmux, SixelAndKittyFramesDecodeToTheSurfaceAndClosegraphBringsTheTextBack) {
  if (!program_exists("procesy")) GTEST_SKIP() << "procesy is not built yet";
  SYMULACJE_SKIP_WITHOUT("sixel2png");
  const std::vector<std::string> answers = {"3", "6", "50", "40", "30", "20", "10", "5"};
  const RunResult reference = run_program("procesy", joined(answers) + "\n\n");
  const int chart = first_graphics_snapshot(reference);
  ASSERT_GT(chart, 0);
  const Image surface = reference.image(chart);
  ASSERT_FALSE(reference.is_graphics(chart + 1));  // the text-mode key wait after closegraph

  for (const std::string kind : {"sixel", "kitty"}) {
    TmuxOptions o = options({kTrueColour, {"SYMULACJE_PICTURES", kind}});
    o.record_output = true;
    TmuxRun run("procesy", o);
    ASSERT_TRUE(run.wait_for_text("Podaj ilosc procesorow")) << kind;
    for (const auto& a : answers) run.answer(a);
    int wrong = -1;
    const bool shown = run.wait_until([&] {
      const RgbImage picture = kind == "sixel" ? decode_last_sixel(run.recorded_output(), run.directory())
                                               : decode_last_kitty(run.recorded_output());
      wrong = pixels_differing(picture, surface);
      return wrong == 0;
    });
    EXPECT_TRUE(shown) << kind << ": the last picture differs from the surface in " << wrong << " pixels";

    run.keys("Enter");
    ASSERT_TRUE(run.wait_until([&] { return run.format("#{cursor_flag}") == "1"; })) << kind;
    const StyledScreen screen = run.styled();
    expect_screen_matches(screen, reference.rows(chart + 1), reference.attributes(chart + 1), Colours::Direct);
    run.keys("Enter");
    ASSERT_TRUE(run.wait_for_exit()) << kind;
    EXPECT_EQ(run.exit_status(), 0) << kind;
    EXPECT_EQ(run.stty_after(), run.stty_before()) << kind;
    expect_clean_errors(run);
    // tmux shows no sixel: a sixel forced on it is said to have been
    // unseen, once, after the run.
    const std::string errors = run.errors();
    const std::string note = "the terminal did not report sixel graphics";
    const std::size_t at = errors.find(note);
    if (kind == "sixel") {
      EXPECT_TRUE(at != std::string::npos && errors.find(note, at + 1) == std::string::npos) << errors;
    } else {
      EXPECT_EQ(at, std::string::npos) << errors;
    }
  }
}

// A picture module that cannot be loaded: kitty pictures go uncompressed,
// exact all the same; a forced sixel falls back to half blocks; each said
// once after the run, and no picture is ever blank.
TEST_F(TerminalTmux, PicturesWithoutTheirModulesStayExactOrFallBackAndSaySo) {
  SYMULACJE_SKIP_UNDER_LAUNCHER("the modules are looked for beside the program");
  const std::vector<std::string> answers = {"3", "6", "50", "40", "30", "20", "10", "5"};
  const RunResult reference = run_program("procesy", joined(answers) + "\n\n");
  const int chart = first_graphics_snapshot(reference);
  ASSERT_GT(chart, 0);
  const Image surface = reference.image(chart);
  struct Case {
    const char* kind;
    const char* module;
    const char* said;
  };
  const Case cases[] = {
      {"kitty", "libsymulacje_png.so", "kitty pictures were sent uncompressed"},
      {"sixel", "libsymulacje_sixel.so", "cannot load the sixel module"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const symulacje::testing::ProgramsWithout programs(c.module, {"procesy"});
    TmuxOptions o = options({kTrueColour, {"SYMULACJE_PICTURES", c.kind}});
    o.record_output = true;
    TmuxRun run(programs / "procesy", o);
    ASSERT_TRUE(run.wait_for_text("Podaj ilosc procesorow"));
    for (const auto& a : answers) run.answer(a);
    if (std::string(c.kind) == "kitty") {
      int wrong = -1;
      EXPECT_TRUE(run.wait_until([&] {
        const RgbImage picture = decode_last_kitty(run.recorded_output());
        wrong = picture.deflated ? -1 : pixels_differing(picture, surface);
        return wrong == 0;
      })) << "the last picture differs from the surface in "
          << wrong << " pixels";
    } else {
      EXPECT_TRUE(run.wait_until([&] {
        for (const std::string& row : run.rows())
          if (row.find("\u2580") != std::string::npos) return true;
        return false;
      })) << "no half blocks";
    }
    run.keys("Enter");
    run.keys("Enter");
    ASSERT_TRUE(run.wait_for_exit());
    EXPECT_EQ(run.exit_status(), 0);
    const std::string errors = run.errors();
    const std::size_t at = errors.find(c.said);
    EXPECT_TRUE(at != std::string::npos && errors.find(c.said, at + 1) == std::string::npos) << errors;
  }
}

}  // namespace
