// harmonogram and procesy, one source in two builds: the dialogue of each
// build, the schedule it works out and the Gantt chart it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/font8x8.hpp"
#include "support/program_run.hpp"

namespace {

using symulacje::testing::Image;
using symulacje::testing::run_program;
using symulacje::testing::RunResult;
using symulacje::testing::trimmed;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

std::string answers(const std::vector<int>& numbers) {
  std::string s;
  for (int n : numbers) s += std::to_string(n) + "\n";
  return s;
}

// A whole run: the counts, the run times and a key for each wait.
std::string run_input(int processors, const std::vector<int>& times) {
  std::vector<int> all = {processors, static_cast<int>(times.size())};
  all.insert(all.end(), times.begin(), times.end());
  return answers(all) + "\n\n";
}

int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

// The title box of the boxed dialogue as the text snapshot shows it.
std::vector<std::string> title_box() {
  std::string border;
  for (int i = 0; i < 38; ++i) border += "\u2550";
  std::vector<std::string> rows = {"               \u2554" + border + "\u2557"};
  for (int i = 0; i < 5; ++i) rows.push_back("               \u2551Tutaj sobie wpisz Kajetan Wrzosnik itp\u2551");
  rows.push_back("               \u255A" + border + "\u255D");
  return rows;
}

// ---------------------------------------------------------------------------
// Reading the chart

// Whether `text` is drawn at (x, y) in `colour`: every ink pixel of each 8x8
// glyph has the colour and no other pixel of the cell has it.
bool text_at(const Image& img, int x, int y, const std::string& text, int colour) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto& glyph = symulacje::glyph8x8(static_cast<std::uint8_t>(text[k]));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const int px = x + 8 * static_cast<int>(k) + column, py = y + row;
        if (px < 0 || py < 0 || px >= img.width || py >= img.height) return false;
        const bool ink = glyph[static_cast<std::size_t>(row)] & (0x80 >> column);
        if (ink != (img.at(px, py) == colour)) return false;
      }
  }
  return true;
}

void draw_text(Image& img, int x, int y, const std::string& text, int colour) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto& glyph = symulacje::glyph8x8(static_cast<std::uint8_t>(text[k]));
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if (glyph[static_cast<std::size_t>(row)] & (0x80 >> column)) {
          const int px = x + 8 * static_cast<int>(k) + column, py = y + row;
          if (px >= 0 && py >= 0 && px < img.width && py < img.height)
            img.pixels[static_cast<std::size_t>(py * img.width + px)] = static_cast<std::uint8_t>(colour);
        }
  }
}

struct Word {
  int x, y;
  std::string text;
};

// Texts of the given characters drawn in `colour` with their top row at y,
// one word for each run of cells 8 pixels apart.
std::vector<Word> words_on_row(const Image& img, int y, int colour, const std::string& alphabet, int from = 0) {
  std::vector<Word> words;
  for (int x = from; x + 8 <= img.width;) {
    char found = 0;
    for (char c : alphabet)
      if (text_at(img, x, y, std::string(1, c), colour)) {
        found = c;
        break;
      }
    if (!found) {
      ++x;
      continue;
    }
    if (!words.empty() && words.back().x + 8 * static_cast<int>(words.back().text.size()) == x)
      words.back().text += found;
    else
      words.push_back({x, y, std::string(1, found)});
    x += 8;
  }
  return words;
}

// Every bar label ("Z" and a number) on the chart, by program number.
std::map<int, std::vector<Word>> bar_labels(const Image& img) {
  std::map<int, std::vector<Word>> labels;
  for (int y = 0; y + 8 <= img.height; ++y)
    for (const Word& w : words_on_row(img, y, kWhite, "Z0123456789"))
      for (std::size_t z = w.text.find('Z'); z != std::string::npos; z = w.text.find('Z', z + 1)) {
        std::size_t end = z + 1;
        while (end < w.text.size() && w.text[end] != 'Z') ++end;
        if (end > z + 1) labels[std::stoi(w.text.substr(z + 1, end - z - 1))].push_back({w.x + 8 * int(z), y, ""});
      }
  return labels;
}

// One program in the sorted order: its number (from 1), processor (from 0) and run time.
struct Placed {
  int program;
  int processor;
  int czas;
};

// The bars and their labels of the fixed layout, one pixel a second and 85
// pixels a row, drawn in the sorted order with each label right after its bar.
Image expected_bars(const std::vector<Placed>& order) {
  Image e{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight, 0)};
  int start[10] = {};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Placed& b = order[i];
    const int x1 = 40 + start[b.processor], x2 = x1 + b.czas;
    const int top = 375 - 85 * b.processor, bottom = 460 - 85 * b.processor;
    for (int y = std::max(top, 0); y <= bottom; ++y)
      for (int x = x1; x <= std::min(x2, kWidth - 1); ++x)
        e.pixels[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(i % 8 + 1);
    draw_text(e, x1 + 5, top + 5, "Z" + std::to_string(b.program), kWhite);
    start[b.processor] += b.czas;
  }
  return e;
}

// Compares the bar area of a fixed-layout chart with expected_bars: right of
// the processor axis and its ticks, below the top texts, above the time
// axis and its ticks, leaving out the "CZAS[s]" title and the arrowhead.
void expect_bars_as(const Image& img, const std::vector<Placed>& order) {
  const Image e = expected_bars(order);
  int wrong = 0;
  for (int y = 13; y <= 453; ++y)
    for (int x = 46; x <= 629; ++x) {
      if (x >= 578 && y >= 438) continue;
      if (img.at(x, y) != e.at(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(img.at(x, y)) << ", expected "
                      << int(e.at(x, y));
    }
  EXPECT_EQ(wrong, 0) << "pixels that differ from the expected bars";
}

// ---------------------------------------------------------------------------
// The schedule

struct ScheduleCase {
  const char* name;
  const char* program;
  int processors;
  std::vector<int> times;
  std::vector<Placed> order;  // sorted order with the processors dealt
  std::string completion;     // as written in its three-digit field
};

TEST(HarmonogramSchedule, LongestFirstSerpentineDealAndCompletionTime) {
  // clang-format off
  const ScheduleCase cases[] = {
      {"two processors, equal times keep the input order", "harmonogram", 2, {30, 50, 40, 50},
       {{2, 0, 50}, {4, 1, 50}, {3, 1, 40}, {1, 0, 30}}, " 90"},
      {"the same in procesy", "procesy", 2, {30, 50, 40, 50}, {{2, 0, 50}, {4, 1, 50}, {3, 1, 40}, {1, 0, 30}}, " 90"},
      {"three processors, the deal turns at both ends", "harmonogram", 3, {100, 90, 80, 70, 60, 50, 40},
       {{1, 0, 100}, {2, 1, 90}, {3, 2, 80}, {4, 2, 70}, {5, 1, 60}, {6, 0, 50}, {7, 0, 40}}, "190"},
      {"more processors than programs", "harmonogram", 5, {45, 30, 50}, {{3, 0, 50}, {1, 1, 45}, {2, 2, 30}}, " 50"},
      {"one processor takes everything", "harmonogram", 1, {40, 40, 40, 40},
       {{1, 0, 40}, {2, 0, 40}, {3, 0, 40}, {4, 0, 40}}, "160"},
      {"two processors, five equal programs", "harmonogram", 2, {35, 35, 35, 35, 35},
       {{1, 0, 35}, {2, 1, 35}, {3, 1, 35}, {4, 0, 35}, {5, 0, 35}}, "105"},
      {"one program each, the longest on the first processor", "harmonogram", 3, {40, 70, 55},
       {{2, 0, 70}, {3, 1, 55}, {1, 2, 40}}, " 70"},
      // A bar shorter than its label: the next bar of the row covers the overflow.
      {"short bars and a completion time below ten", "procesy", 1, {5, 2}, {{1, 0, 5}, {2, 0, 2}}, " 07"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program(c.program, run_input(c.processors, c.times));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(r.is_graphics(2));
    const Image img = r.image(2);
    expect_bars_as(img, c.order);
    EXPECT_TRUE(text_at(img, 500, 5, c.completion, kYellow));
    EXPECT_TRUE(text_at(img, 530, 5, "s", kYellow));
  }
}

// ---------------------------------------------------------------------------
// The chart in its fixed layout

TEST(HarmonogramChart, TwoProcessorExampleOnTheFixedLayout) {
  const RunResult r = run_program("harmonogram", run_input(2, {30, 50, 40, 50}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Image img = r.image(2);

  // The four bars, corners included; a later bar owns the column or row it shares.
  struct Corner {
    int x, y, colour;
  };
  // clang-format off
  const Corner corners[] = {
      {42, 376, 1}, {89, 376, 1}, {42, 458, 1}, {89, 458, 1},      // (40,375)-(90,460)
      {46, 290, 2}, {89, 290, 2}, {46, 375, 2}, {89, 375, 2},      // (40,290)-(90,375)
      {90, 290, 3}, {130, 290, 3}, {121, 375, 3}, {130, 375, 3},  // (90,290)-(130,375)
      {90, 375, 4}, {120, 375, 4}, {90, 458, 4}, {120, 454, 4},   // (90,375)-(120,460)
      {131, 330, 0}, {121, 420, 0}, {60, 289, 0},                  // nothing beyond them
  };
  // clang-format on
  for (const auto& c : corners) EXPECT_EQ(img.at(c.x, c.y), c.colour) << "(" << c.x << ", " << c.y << ")";
  EXPECT_TRUE(text_at(img, 45, 380, "Z2", kWhite));
  EXPECT_TRUE(text_at(img, 45, 295, "Z4", kWhite));
  EXPECT_TRUE(text_at(img, 95, 295, "Z3", kWhite));
  EXPECT_TRUE(text_at(img, 95, 380, "Z1", kWhite));

  // Processor labels only for the processors asked for.
  EXPECT_TRUE(text_at(img, 5, 415, "P", kYellow));
  EXPECT_TRUE(text_at(img, 15, 415, "1", kYellow));
  EXPECT_TRUE(text_at(img, 5, 330, "P", kYellow));
  EXPECT_TRUE(text_at(img, 15, 330, "2", kYellow));
  for (int y = 13; y < 290; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(img.at(x, y), 0) << "(" << x << ", " << y << ")";

  EXPECT_TRUE(text_at(img, 200, 5, "czas zakonczenia wszystkich zadan =", kYellow));
  EXPECT_TRUE(text_at(img, 500, 5, " 90", kYellow));
  EXPECT_TRUE(text_at(img, 530, 5, "s", kYellow));
  EXPECT_TRUE(text_at(img, 580, 440, "CZAS[s]", kYellow));
  EXPECT_TRUE(text_at(img, 55, 5, "PROCESOR", kYellow));

  // Axes three pixels thick, ends with their arrowheads.
  for (int x : {0, 200, 639}) {
    EXPECT_EQ(img.at(x, 459), kYellow);
    EXPECT_EQ(img.at(x, 461), kYellow);
  }
  for (int y : {0, 200, 479}) {
    EXPECT_EQ(img.at(39, y), kYellow);
    EXPECT_EQ(img.at(41, y), kYellow);
  }
  EXPECT_EQ(img.at(40, 462), kYellow);
  EXPECT_EQ(img.at(635, 465), kYellow);
  EXPECT_EQ(img.at(635, 455), kYellow);
  EXPECT_EQ(img.at(35, 5), kYellow);
  EXPECT_EQ(img.at(45, 5), kYellow);

  // Time ticks every 20 s from 20 to 580, numbers every 40 s from 40 to 560.
  for (int i = 1; i <= 29; ++i) {
    EXPECT_EQ(img.at(40 + 20 * i, 465), kYellow) << "tick " << i;
    EXPECT_EQ(img.at(40 + 20 * i, 455), kYellow) << "tick " << i;
    EXPECT_EQ(img.at(50 + 20 * i, 464), 0) << "between ticks " << i;
  }
  for (int i = 1; i <= 14; ++i) {
    std::string field = std::to_string(40 * i);
    if (field.size() == 2) field = " " + field;
    EXPECT_TRUE(text_at(img, 30 + 40 * i, 470, field, kYellow)) << field;
  }
  // Five processor ticks whatever the processor count.
  for (int y : {375, 290, 205, 120, 35}) {
    EXPECT_EQ(img.at(35, y), kYellow) << y;
    EXPECT_EQ(img.at(38, y), kYellow) << y;
    EXPECT_EQ(img.at(35, y + 1), 0) << y;
  }
}

TEST(HarmonogramChart, ColourFollowsTheSortedPositionAndCyclesPastEight) {
  // Run times 30, 35, ..., 100: the sorted order reverses the input, so
  // programs 15 down to 10 get the two-digit labels of the first six bars.
  std::vector<int> times;
  for (int k = 1; k <= 15; ++k) times.push_back(25 + 5 * k);
  const int processors[] = {0, 1, 2, 2, 1, 0, 0, 1, 2, 2, 1, 0, 0, 1, 2};
  std::vector<Placed> order;
  for (int i = 0; i < 15; ++i) order.push_back({15 - i, processors[i], 100 - 5 * i});

  const RunResult r = run_program("harmonogram", run_input(3, times));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Image img = r.image(2);
  expect_bars_as(img, order);
  // The ninth bar (program 7 on processor 3, from 175 s) is blue like the
  // first; the fifteenth (program 1 on processor 3, from 290 s) light grey.
  EXPECT_EQ(img.at(217, 265), 1);
  EXPECT_EQ(img.at(332, 265), 7);
  EXPECT_TRUE(text_at(img, 45, 380, "Z15", kWhite));
  EXPECT_TRUE(text_at(img, 220, 210, "Z7", kWhite));
  EXPECT_TRUE(text_at(img, 500, 5, "330", kYellow));
}

// ---------------------------------------------------------------------------
// The chart when the fixed layout cannot hold the schedule

struct Overflow {
  const char* name;
  const char* program;
  int processors;
  std::vector<int> times;
  std::vector<Placed> order;
  int completion;
};

// What a user must be able to read off the chart, whatever its layout.
void expect_shown_whole(const Image& img, const Overflow& c) {
  // The whole completion time, then "s".
  const auto top = words_on_row(img, 5, kYellow, "0123456789s", 480);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].text, std::to_string(c.completion));
  EXPECT_EQ(top[1].text, "s");
  EXPECT_GE(top[1].x, top[0].x + 8 * static_cast<int>(top[0].text.size()) + 1);

  // A label for every processor, P1 at the bottom, each above the one before.
  std::vector<std::pair<int, std::string>> found_labels;  // top to bottom
  for (int y = 13; y <= 452; ++y)
    if (text_at(img, 5, y, "P", kYellow)) {
      const auto number = words_on_row(img, y, kYellow, "0123456789", 15);
      ASSERT_FALSE(number.empty()) << "P without a number at y = " << y;
      EXPECT_EQ(number[0].x, 15);
      found_labels.push_back({y, number[0].text});
    }
  ASSERT_EQ(static_cast<int>(found_labels.size()), c.processors);
  std::vector<int> label_y;  // by processor
  for (auto it = found_labels.rbegin(); it != found_labels.rend(); ++it) {
    EXPECT_EQ(it->second, std::to_string(label_y.size() + 1)) << "y = " << it->first;
    label_y.push_back(it->first);
  }

  // The time axis: each number sits just right of a tick, as on the fixed
  // layout, with a blank cell at least between numbers, the positions in
  // proportion to the values, and far enough to cover the completion time.
  std::vector<int> values, ticks;
  int previous_end = 0;
  for (const Word& w : words_on_row(img, 470, kYellow, "0123456789", 42)) {
    const int tick = w.x + 8 * static_cast<int>(w.text.size()) - 14;
    EXPECT_EQ(img.at(tick, 464), kYellow) << "no tick under " << w.text;
    EXPECT_GE(w.x, previous_end + 8) << w.text << " runs into the number before it";
    previous_end = w.x + 8 * static_cast<int>(w.text.size());
    values.push_back(std::stoi(w.text));
    ticks.push_back(tick);
  }
  ASSERT_GE(values.size(), 3u);
  EXPECT_GE(values.back(), c.completion);
  // x = 40 is time 0 on every layout.
  const double scale = double(ticks.back() - 40) / values.back();
  const auto x_of = [&](int t) { return 40 + t * scale; };
  for (std::size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(ticks[k], x_of(values[k]), 1.0) << "number " << values[k];

  // Every bar with its label 5 pixels into it, in its processor's row, in
  // the colour of its sorted position, starting and ending true to the axis.
  const auto labels = bar_labels(img);
  EXPECT_EQ(labels.size(), c.order.size());
  const auto slot = [](int n) { return static_cast<std::size_t>(n); };
  std::vector<int> start(slot(c.processors), 0);
  for (std::size_t i = 0; i < c.order.size(); ++i) {
    const Placed& b = c.order[i];
    SCOPED_TRACE("program " + std::to_string(b.program));
    const auto found = labels.find(b.program);
    ASSERT_TRUE(found != labels.end() && found->second.size() == 1) << "label Z" << b.program;
    const Word& label = found->second[0];
    const int colour = static_cast<int>(i % 8) + 1;
    EXPECT_EQ(img.at(label.x - 3, label.y - 2), colour);
    EXPECT_NEAR(label.x - 5, x_of(start[slot(b.processor)]), 1.0);
    int nearest = 0;
    for (int p = 1; p < c.processors; ++p)
      if (std::abs(label_y[slot(p)] - label.y) < std::abs(label_y[slot(nearest)] - label.y)) nearest = p;
    EXPECT_EQ(nearest, b.processor) << "label at y = " << label.y;
    start[slot(b.processor)] += b.czas;
    bool last_of_row = true;
    for (std::size_t j = i + 1; j < c.order.size(); ++j) last_of_row &= c.order[j].processor != b.processor;
    if (last_of_row) {
      const int end = static_cast<int>(std::lround(x_of(start[slot(b.processor)])));
      ASSERT_LE(end + 2, kWidth - 1);
      EXPECT_EQ(img.at(end - 2, label.y - 2), colour) << "end of the row at x = " << end;
      EXPECT_EQ(img.at(end + 2, label.y - 2), 0) << "end of the row at x = " << end;
    }
  }
}

TEST(HarmonogramChart, ScheduleBeyondTheFixedLayoutIsShownWhole) {
  std::vector<Placed> fifteen_on_one;
  for (int k = 1; k <= 15; ++k) fifteen_on_one.push_back({k, 0, 100});
  std::vector<Placed> long_and_short;
  for (int k = 1; k <= 15; ++k) long_and_short.push_back({k, 0, k <= 6 ? 100 : 30});
  const int two[] = {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  std::vector<Placed> fifteen_on_two;
  for (int k = 1; k <= 15; ++k) fifteen_on_two.push_back({k, two[k - 1], 100});

  // clang-format off
  const Overflow cases[] = {
      {"procesy, ten processors", "procesy", 10, {50, 3, 12, 1, 45, 27, 9, 33, 20, 7},
       {{1, 0, 50}, {5, 1, 45}, {8, 2, 33}, {6, 3, 27}, {9, 4, 20}, {3, 5, 12}, {7, 6, 9}, {10, 7, 7}, {2, 8, 3}, {4, 9, 1}},
       50},
      {"procesy, six processors and ten short programs", "procesy", 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {{10, 0, 10}, {9, 1, 9}, {8, 2, 8}, {7, 3, 7}, {6, 4, 6}, {5, 5, 5}, {4, 5, 4}, {3, 4, 3}, {2, 3, 2}, {1, 2, 1}},
       10},
      // The first bar of the seventh row is narrower than its label.
      {"procesy, seven processors and labels wider than their bars", "procesy", 7, {50, 50, 50, 50, 50, 50, 1, 1, 1, 1},
       {{1, 0, 50}, {2, 1, 50}, {3, 2, 50}, {4, 3, 50}, {5, 4, 50}, {6, 5, 50}, {7, 6, 1}, {8, 6, 1}, {9, 5, 1}, {10, 4, 1}},
       51},
      {"harmonogram, 1500 s on one processor", "harmonogram", 1, std::vector<int>(15, 100), fifteen_on_one, 1500},
      {"harmonogram, 870 s with short bars", "harmonogram", 1,
       {100, 100, 100, 100, 100, 100, 30, 30, 30, 30, 30, 30, 30, 30, 30}, long_and_short, 870},
      {"harmonogram, 630 s", "harmonogram", 1, {100, 100, 100, 100, 100, 100, 30},
       {{1, 0, 100}, {2, 0, 100}, {3, 0, 100}, {4, 0, 100}, {5, 0, 100}, {6, 0, 100}, {7, 0, 30}}, 630},
      {"harmonogram, 800 s on the second of two processors", "harmonogram", 2, std::vector<int>(15, 100),
       fifteen_on_two, 800},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program(c.program, run_input(c.processors, c.times));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(r.is_graphics(2));
    expect_shown_whole(r.image(2), c);
  }
}

TEST(HarmonogramChart, FixedLayoutPassesTheWholeScheduleCheckToo) {
  // The reading of expect_shown_whole agrees with the fixed layout, where
  // the time axis numbers run to 560 whatever the schedule.
  const Overflow c = {
      "two processors", "harmonogram", 2, {30, 50, 40, 50}, {{2, 0, 50}, {4, 1, 50}, {3, 1, 40}, {1, 0, 30}}, 90};
  const RunResult r = run_program(c.program, run_input(c.processors, c.times));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  expect_shown_whole(r.image(2), c);
}

// ---------------------------------------------------------------------------
// The dialogues

TEST(HarmonogramDialogue, BoxedLayoutShowsTheTitleAndTheLastAnswers) {
  struct Case {
    const char* name;
    int processors;
    std::vector<int> times;
  };
  std::vector<int> fifteen;
  for (int k = 0; k < 15; ++k) fifteen.push_back(k % 2 ? 100 : 30);
  const Case cases[] = {{"the largest counts and both ends of the run time", 5, fifteen},
                        {"the smallest counts", 1, {30}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program("harmonogram", run_input(c.processors, c.times));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The text screen just before the graphics surface opens.
    ASSERT_FALSE(r.is_graphics(1));
    const int n = static_cast<int>(c.times.size());
    std::vector<std::string> expected = title_box();
    expected.resize(25);
    expected[19] = "Podaj ilosc procesorow (1-5): " + std::to_string(c.processors);
    expected[23] =
        "Podaj czas wykonywania programu " + std::to_string(n) + " (30-100): " + std::to_string(c.times.back());
    EXPECT_EQ(screen(r, 1), expected);
    for (const auto& row : r.attributes(1))
      for (std::uint8_t a : row) ASSERT_EQ(a, 0x02);
    // Each prompt once, in order, the program count replaced by the first run time.
    std::string dialogue = "Podaj ilosc procesorow (1-5): " + std::to_string(c.processors) + "\n" +
                           "Podaj ilosc programow (1-15): " + std::to_string(n) + "\n";
    for (int k = 0; k < n; ++k)
      dialogue += "Podaj czas wykonywania programu " + std::to_string(k + 1) +
                  " (30-100): " + std::to_string(c.times[static_cast<std::size_t>(k)]) + "\n";
    EXPECT_NE(r.out.find(title_box()[6] + "\n" + dialogue), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, "Podaj czas wykonywania"), n);
  }
}

TEST(HarmonogramDialogue, PlainLayoutRunsDownTheScreen) {
  std::vector<int> times;
  for (int k = 1; k <= 10; ++k) times.push_back(k % 2 ? 1 : 50);
  const RunResult r = run_program("procesy", run_input(10, times));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> expected = {"Podaj ilosc procesorow (od 1 do 10) : 10",
                                       "Podaj ilosc programow (od 1 do 10) : 10"};
  for (int k = 1; k <= 10; ++k)
    expected.push_back("Podaj czas wykonywania " + std::to_string(k) +
                       " programu ( od 1 do 50): " + std::to_string(times[static_cast<std::size_t>(k - 1)]));
  expected.resize(25);
  EXPECT_EQ(screen(r, 1), expected);
  for (const auto& row : r.attributes(1))
    for (std::uint8_t a : row) ASSERT_EQ(a, 0x07);
}

TEST(HarmonogramDialogue, PlainLayoutScrollsPastTheBottom) {
  // Two refusals before each run time: 32 lines of dialogue.
  std::string input = "1\n10\n";
  std::vector<std::string> lines = {"Podaj ilosc procesorow (od 1 do 10) : 1",
                                    "Podaj ilosc programow (od 1 do 10) : 10"};
  for (int k = 1; k <= 10; ++k) {
    input += "51\n0\n5\n";
    for (const char* reply : {"51", "0", "5"})
      lines.push_back("Podaj czas wykonywania " + std::to_string(k) + " programu ( od 1 do 50): " + reply);
  }
  const RunResult r = run_program("procesy", input + "\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> expected(lines.end() - 24, lines.end());
  expected.push_back("");
  EXPECT_EQ(screen(r, 1), expected);
  EXPECT_TRUE(text_at(r.image(2), 500, 5, " 50", kYellow));
}

// A reply out of range, one that is no number, or the end of the input:
// the run ends at the end of the input with the prompt waiting on the screen.
TEST(HarmonogramDialogue, RefusedRepliesAskAgainAndTheEndOfInputEndsTheRun) {
  struct Case {
    const char* name;
    const char* program;
    std::string input;
    std::map<int, std::string> rows;  // non-blank rows of the last screen, from 0, beyond the title box
    std::string prompt;               // the prompt asked again
    int times_asked;
  };
  const std::string procs = "Podaj ilosc procesorow (1-5): ";
  const std::string progs = "Podaj ilosc programow (1-15): ";
  const auto time = [](int k) { return "Podaj czas wykonywania programu " + std::to_string(k) + " (30-100): "; };
  const std::string procs_p = "Podaj ilosc procesorow (od 1 do 10) : ";
  const std::string progs_p = "Podaj ilosc programow (od 1 do 10) : ";
  const auto time_p = [](int k) { return "Podaj czas wykonywania " + std::to_string(k) + " programu ( od 1 do 50): "; };
  // clang-format off
  const Case cases[] = {
      {"harmonogram: no input", "harmonogram", "", {{19, procs}}, procs, 1},
      {"harmonogram: 0 processors", "harmonogram", "0\n", {{19, procs}}, procs, 2},
      {"harmonogram: 6 processors", "harmonogram", "6\n", {{19, procs}}, procs, 2},
      {"harmonogram: letters for the processors", "harmonogram", "abc\n", {{19, procs}}, procs, 2},
      {"harmonogram: Enter alone", "harmonogram", "\n", {{19, procs}}, procs, 1},
      {"harmonogram: end at the program count", "harmonogram", "2\n", {{19, procs + "2"}, {23, progs}}, progs, 1},
      {"harmonogram: 0 programs", "harmonogram", "2\n0\n", {{19, procs + "2"}, {23, progs}}, progs, 2},
      {"harmonogram: 16 programs", "harmonogram", "2\n16\n", {{19, procs + "2"}, {23, progs}}, progs, 2},
      {"harmonogram: end at the first run time", "harmonogram", "2\n3\n", {{19, procs + "2"}, {23, time(1)}}, time(1), 1},
      {"harmonogram: run time 29", "harmonogram", "2\n3\n29\n", {{19, procs + "2"}, {23, time(1)}}, time(1), 2},
      {"harmonogram: run time 101", "harmonogram", "2\n3\n30\n101\n", {{19, procs + "2"}, {23, time(2)}}, time(2), 2},
      {"harmonogram: negative run time", "harmonogram", "2\n3\n30\n-30\n", {{19, procs + "2"}, {23, time(2)}}, time(2), 2},
      {"harmonogram: end at the third run time", "harmonogram", "2\n3\n30\n100\n", {{19, procs + "2"}, {23, time(3)}},
       time(3), 1},
      // The number behind the letters goes with the rest of their line.
      {"harmonogram: letters before a run time", "harmonogram", "2\n3\n30\nx 40\n", {{19, procs + "2"}, {23, time(2)}},
       time(2), 2},
      {"procesy: no input", "procesy", "", {{0, procs_p}}, procs_p, 1},
      // A refused processor count clears the screen.
      {"procesy: 0 processors", "procesy", "0\n", {{0, procs_p}}, procs_p, 2},
      {"procesy: 11 processors", "procesy", "11\n", {{0, procs_p}}, procs_p, 2},
      {"procesy: negative processors", "procesy", "-1\n", {{0, procs_p}}, procs_p, 2},
      {"procesy: punctuation for the processors", "procesy", "?!\n", {{0, procs_p}}, procs_p, 2},
      {"procesy: Enter alone", "procesy", "\n\n", {{0, procs_p}}, procs_p, 1},
      {"procesy: end at the program count", "procesy", "10\n", {{0, procs_p + "10"}, {1, progs_p}}, progs_p, 1},
      // Refused program counts and run times stay on the screen.
      {"procesy: 0 and 11 programs", "procesy", "3\n0\n11\n",
       {{0, procs_p + "3"}, {1, progs_p + "0"}, {2, progs_p + "11"}, {3, progs_p}}, progs_p, 3},
      {"procesy: letters for the program count", "procesy", "3\nten\n",
       {{0, procs_p + "3"}, {1, progs_p + "ten"}, {2, progs_p}}, progs_p, 2},
      {"procesy: run times 0 and 51", "procesy", "3\n2\n0\n51\n",
       {{0, procs_p + "3"}, {1, progs_p + "2"}, {2, time_p(1) + "0"}, {3, time_p(1) + "51"}, {4, time_p(1)}}, time_p(1), 3},
      {"procesy: end at the second run time", "procesy", "3\n2\n1\n",
       {{0, procs_p + "3"}, {1, progs_p + "2"}, {2, time_p(1) + "1"}, {3, time_p(2)}}, time_p(2), 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_program(c.program, c.input);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(count_of(r.err, "\n"), 1) << r.err;
    // Only the snapshot at exit: no graphics surface was opened, no key waited for.
    ASSERT_EQ(r.snapshot_count(), 1);
    ASSERT_FALSE(r.is_graphics(1));
    std::vector<std::string> expected(25);
    if (std::string(c.program) == "harmonogram") std::copy_n(title_box().begin(), 7, expected.begin());
    for (const auto& [row, text] : c.rows) expected[static_cast<std::size_t>(row)] = trimmed(text);
    EXPECT_EQ(screen(r, 1), expected);
    EXPECT_EQ(count_of(r.out, c.prompt), c.times_asked);
  }
}

TEST(HarmonogramDialogue, AfterALineOfLettersTheSamePromptTakesTheNextLine) {
  const RunResult boxed = run_program("harmonogram", "abc 3\n2\n1\n30\n\n");
  ASSERT_EQ(boxed.exit_code, 0) << boxed.err;
  EXPECT_EQ(count_of(boxed.out, "Podaj ilosc procesorow (1-5): "), 2);
  EXPECT_EQ(screen(boxed, 1)[19], "Podaj ilosc procesorow (1-5): 2");
  EXPECT_TRUE(text_at(boxed.image(2), 15, 330, "2", kYellow));

  const RunResult plain = run_program("procesy", "1\n1\n.5\n5\n\n\n");
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const auto rows = screen(plain, 1);
  EXPECT_EQ(rows[2], "Podaj czas wykonywania 1 programu ( od 1 do 50): .5");
  EXPECT_EQ(rows[3], "Podaj czas wykonywania 1 programu ( od 1 do 50): 5");
  EXPECT_TRUE(text_at(plain.image(2), 500, 5, " 05", kYellow));
}

// ---------------------------------------------------------------------------
// The end of a run

TEST(HarmonogramRun, KeyWaitsOnTheChartAndInProcesyOnceMoreInTextMode) {
  struct Case {
    const char* program;
    std::vector<bool> graphics;  // snapshot by snapshot
  };
  // Before the surface opens, the key wait on the chart, [procesy: the key
  // wait in text mode,] the exit.
  const Case cases[] = {{"harmonogram", {false, true, false}}, {"procesy", {false, true, false, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    for (const std::string keys : {"\n\n", ""}) {
      SCOPED_TRACE(keys.empty() ? "no keys left" : "keys");
      const RunResult r = run_program(c.program, answers({2, 4, 30, 50, 40, 50}) + keys);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_TRUE(r.err.empty()) << r.err;
      ASSERT_EQ(r.snapshot_count(), static_cast<int>(c.graphics.size()));
      for (std::size_t n = 0; n < c.graphics.size(); ++n) EXPECT_EQ(r.is_graphics(int(n) + 1), c.graphics[n]) << n + 1;
      // Closing the surface brings back the text screen as it stood.
      for (int n = 3; n <= r.snapshot_count(); ++n) {
        EXPECT_EQ(r.rows(n), r.rows(1)) << n;
        EXPECT_EQ(r.attributes(n), r.attributes(1)) << n;
      }
    }
  }
}

}  // namespace
