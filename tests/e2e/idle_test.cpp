// A program waiting for a key draws nothing that has not changed: the
// window repaints only the blinking cursor's cell at a text key wait and
// nothing at all at a graphics one (seen through the X server's damage
// reports), and the terminal gets no bytes.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/x_session.hpp"
// Last: Xlib's macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace {

using namespace std::chrono_literals;
using symulacje::testing::BackgroundProgram;
using symulacje::testing::ChildProcess;
using symulacje::testing::Command;
using symulacje::testing::TerminalSize;
using symulacje::testing::XServer;

struct Area {
  int x, y, width, height;
};

// The parts of `window` drawn to during `length`, as the server reports them.
std::vector<Area> damage_during(const XServer& x, const std::string& window, std::chrono::milliseconds length) {
  std::vector<Area> areas;
  Display* display = XOpenDisplay(x.display().c_str());
  if (display == nullptr) {
    ADD_FAILURE() << "cannot open " << x.display();
    return areas;
  }
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) {
    ADD_FAILURE() << "the X server has no DAMAGE extension";
    XCloseDisplay(display);
    return areas;
  }
  const Window id = std::stoul(window);
  const Damage damage = XDamageCreate(display, id, XDamageReportRawRectangles);
  // A new damage object first reports the whole window, drawn or not.
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
  const auto end = std::chrono::steady_clock::now() + length;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != event_base + XDamageNotify) continue;
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
      areas.push_back({d.area.x, d.area.y, d.area.width, d.area.height});
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return areas;
}

class Idle : public ::testing::Test {
 protected:
  void SetUp() override { SYMULACJE_SKIP_UNDER_LAUNCHER("this test shows the program on a display here"); }
};

TEST_F(Idle, AWindowAtATextKeyWaitRepaintsOnlyTheCursorsCell) {
  XServer x;
  BackgroundProgram probe("window_probe", x, {{"WINDOW_PROBE", "keys"}});
  const auto id = x.find_window("window_probe");
  ASSERT_TRUE(id);
  ASSERT_TRUE(probe.wait_for_snapshot(1));
  std::this_thread::sleep_for(300ms);  // the first frame drawn
  const auto geometry = x.geometry(*id);
  const int scale = std::min(geometry.width / 640, geometry.height / 480);
  ASSERT_GE(scale, 1);
  // "klawisze:" leaves the cursor in column 9 of row 0; the text screen
  // (640x400) sits in the middle of the 640x480 one.
  const int left = (geometry.width - 640 * scale) / 2 + 9 * 8 * scale;
  const int top = (geometry.height - 400 * scale) / 2;
  const auto areas = damage_during(x, *id, 1200ms);
  EXPECT_GE(areas.size(), 2u) << "the cursor did not blink";
  for (const Area& a : areas) {
    EXPECT_GE(a.x, left);
    EXPECT_GE(a.y, top);
    EXPECT_LE(a.x + a.width, left + 8 * scale) << a.x << "," << a.y << " " << a.width << "x" << a.height;
    EXPECT_LE(a.y + a.height, top + 16 * scale) << a.x << "," << a.y << " " << a.width << "x" << a.height;
  }
  x.press(*id, {"Escape"});
  EXPECT_EQ(probe.wait(), 0);
}

TEST_F(Idle, AWindowAtAGraphicsKeyWaitRepaintsNothing) {
  XServer x;
  BackgroundProgram chart("harmonogram", x);
  const auto id = x.find_window("harmonogram");
  ASSERT_TRUE(id);
  x.press(*id, {"2", "Return", "4", "Return", "3", "0", "Return", "5", "0", "Return", "4", "0", "Return", "5", "0",
                "Return"});
  ASSERT_TRUE(chart.wait_for_snapshot(2));
  std::this_thread::sleep_for(300ms);
  const auto areas = damage_during(x, *id, 1200ms);
  EXPECT_TRUE(areas.empty()) << areas.size() << " repaints, the first " << areas[0].width << "x" << areas[0].height;
  x.press(*id, {"Return"});
  EXPECT_EQ(chart.wait(), 0);
}

TEST_F(Idle, ATerminalAtAKeyWaitIsSentNothing) {
  Command c;
  c.argv = symulacje::testing::program_command("gielda");
  c.terminal = TerminalSize{};
  c.environment = {{"SYMULACJE_DEVICE", "terminal"}, {"TERM", "xterm-256color"}, {"DISPLAY", std::nullopt}};
  ChildProcess run(c);
  // Read until the first prompt is drawn and the terminal has been quiet a
  // moment, then count what comes in a second more.
  std::string shown;
  const auto read_for = [&](std::chrono::milliseconds length) {
    std::size_t got = 0;
    const auto end = std::chrono::steady_clock::now() + length;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{run.output(), POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(run.output(), buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
      got += static_cast<std::size_t>(n);
    }
    return got;
  };
  for (int i = 0; i < 100 && shown.find("zakupic:") == std::string::npos; ++i) read_for(100ms);
  ASSERT_NE(shown.find("zakupic:"), std::string::npos);
  read_for(300ms);
  EXPECT_EQ(read_for(1000ms), 0u);
}

}  // namespace
