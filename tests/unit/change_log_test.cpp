// The screen's change log, as the devices read it: each consumer sees what
// changed since it last looked, and only that.
#include "core/change_log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/screen.hpp"

namespace symulacje {
namespace {

// The changed cells as "column,row" in screen order.
std::vector<std::string> changed_cells(const ScreenChanges& changes) {
  std::vector<std::string> cells;
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column)
      if (changes.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)])
        cells.push_back(std::to_string(column) + "," + std::to_string(row));
  return cells;
}

// The surface rows changed.
std::vector<int> changed_rows(const ScreenChanges& changes) {
  std::vector<int> rows;
  for (int y = 0; y < ScreenChanges::kSurfaceRows; ++y)
    if (changes.rows.test(static_cast<std::size_t>(y))) rows.push_back(y);
  return rows;
}

void direct(TextScreen& s, const std::string& text) {
  for (char c : text) s.put_direct(static_cast<std::uint8_t>(c));
}

TEST(ChangeLog, TextCellsThatNowHoldSomethingElse) {
  ChangeLog log;
  TextScreen s(&log);
  const ChangeLog::Mark mark = log.mark();
  EXPECT_TRUE(log.take(mark).everything);  // a new consumer shows everything
  s.put_standard('a');
  s.put_standard(' ');  // a blank over a blank changes nothing
  ScreenChanges changes = log.take(mark);
  EXPECT_EQ(changed_cells(changes), (std::vector<std::string>{"0,0"}));
  EXPECT_TRUE(changes.cursor);
  EXPECT_FALSE(changes.everything);
  EXPECT_FALSE(log.take(mark).any());

  // A window of columns 71-73, rows 2-3: scrolling it changes the window's
  // columns of each row whose cells move, and nothing beside them; the new
  // bottom row changes where it was not blank.
  s.set_window(71, 2, 73, 3);
  direct(s, "ab\r\n");
  log.take(mark);
  direct(s, "c\r\n");
  EXPECT_EQ(changed_cells(log.take(mark)), (std::vector<std::string>{"70,1", "71,1", "72,1", "70,2"}));

  // Moving the cursor alone changes no cell.
  s.go_to(2, 1);
  changes = log.take(mark);
  EXPECT_TRUE(changes.cursor);
  EXPECT_EQ(changed_cells(changes), std::vector<std::string>{});
}

TEST(ChangeLog, EachConsumerReadsFromItsOwnMark) {
  ChangeLog log;
  TextScreen s(&log);
  const ChangeLog::Mark often = log.mark();
  const ChangeLog::Mark rarely = log.mark();
  log.take(often);
  log.take(rarely);
  s.put_standard('a');
  EXPECT_EQ(changed_cells(log.take(often)), (std::vector<std::string>{"0,0"}));
  s.put_standard('b');
  EXPECT_EQ(changed_cells(log.take(often)), (std::vector<std::string>{"1,0"}));
  EXPECT_EQ(changed_cells(log.take(rarely)), (std::vector<std::string>{"0,0", "1,0"}));
  // A mark given up is made anew for the next consumer, whole.
  log.forget(rarely);
  const ChangeLog::Mark next = log.mark();
  EXPECT_TRUE(log.take(next).everything);
}

TEST(ChangeLog, SurfaceRowsDrawnOnSinceEachConsumerLooked) {
  ChangeLog log;
  Framebuffer fb(&log);
  const ChangeLog::Mark often = log.mark();
  const ChangeLog::Mark rarely = log.mark();
  log.take(often);
  log.take(rarely);
  fb.set(10, 5, 4);
  fb.set(3, 5, 4);
  fb.set(-1, 6, 4);  // off the surface: nothing changes
  fb.fill_rect(100, 7, 120, 8, 2);
  ScreenChanges changes = log.take(often);
  EXPECT_TRUE(changes.surface);
  EXPECT_EQ(changed_rows(changes), (std::vector<int>{5, 7, 8}));
  EXPECT_FALSE(log.take(often).any());
  fb.set(0, 479, 1);
  EXPECT_EQ(changed_rows(log.take(often)), (std::vector<int>{479}));
  EXPECT_EQ(changed_rows(log.take(rarely)), (std::vector<int>{5, 7, 8, 479}));
}

TEST(Screen, ConsoleTextOnTheOpenSurfaceIsPaintedOnceAWriteAsItEnded) {
  Screen screen;
  screen.write_standard("before");
  screen.open_surface();
  const ChangeLog::Mark mark = screen.changes().mark();
  screen.changes().take(mark);
  // Text from before the surface opened is not on it.
  EXPECT_EQ(screen.surface().at(0, 0), 0);
  // A cell written twice in one write is painted once, as it ended.
  screen.write_standard("x\by");
  ScreenChanges changes = screen.changes().take(mark);
  EXPECT_TRUE(changes.surface);
  EXPECT_EQ(changed_rows(changes).size(), 16u);  // one cell, 16 pixel rows
  ASSERT_EQ(screen.surface().texts().size(), 1u);
  EXPECT_EQ(screen.surface().texts()[0].text, "y");
  // Closing brings the text screen back as it stands, everything anew.
  screen.close_surface();
  changes = screen.changes().take(mark);
  EXPECT_TRUE(changes.everything);
  EXPECT_EQ(screen.text().at(6, 0).ch, 'y');
}

}  // namespace
}  // namespace symulacje
