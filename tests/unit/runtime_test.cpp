#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "devices/device_error.hpp"

namespace symulacje {
namespace {

// Keys as a script gives them, all at once; its end is the end of input.
class ScriptedKeys final : public InputSource {
 public:
  std::deque<Key> keys;
  // More may come: the input has not ended with the keys given.
  bool more = false;
  std::function<void(InputEvents&)> fault;

  void collect(InputEvents& events) override {
    if (fault) fault(events);
    for (const Key& key : keys) events.key(key);
    keys.clear();
  }
  bool ended() const override { return !more && keys.empty(); }
  bool ends_input() const override { return true; }
};

// Records what the runtime has its device show.
class RecordingSink final : public ScreenSink {
 public:
  explicit RecordingSink(const Screen& screen) : screen_(screen) {}
  std::string log;
  std::function<void(Moment::Why)> fault_at_show;
  std::function<void()> fault_at_text;

  void show(const Moment& moment) override {
    if (fault_at_show) fault_at_show(moment.why);
    if (moment.why == Moment::Why::Present) log += screen_.surface_open() ? "[present graphics]" : "[present text]";
    if (moment.why == Moment::Why::Frame) log += "[frame]";
  }
  void text_written(std::string_view text) override {
    if (fault_at_text) fault_at_text();
    log += std::string(text);
  }
  void shutdown() override { std::fputs("[shutdown]\n", stderr); }
  void note(std::string text) { notice(std::move(text)); }

 private:
  const Screen& screen_;
};

// A device of one scripted source and one recording sink.
struct FakeDevice {
  ScriptedKeys* keys = nullptr;
  RecordingSink* sink = nullptr;
  Runtime::DeviceMaker maker() {
    return [this](const Settings&, const Screen& screen) {
      auto device = std::make_unique<Device>();
      keys = &device->own<ScriptedKeys>();
      sink = &device->own<RecordingSink>(screen);
      device->listen(*keys);
      device->show_on(*sink);
      return device;
    };
  }
};

struct RuntimeTest : ::testing::Test {
  FakeDevice device;
  Runtime runtime{Settings{}, device.maker()};
};

TEST_F(RuntimeTest, AnExtendedKeyGivesZeroThenItsScanCode) {
  device.keys->keys = {Key{59, true}, Key{'x', false}};
  EXPECT_EQ(runtime.get_key(), 0);
  EXPECT_TRUE(runtime.key_waiting());
  EXPECT_EQ(runtime.get_key(), 59);
  EXPECT_EQ(runtime.get_key(), 'x');
  EXPECT_EQ(runtime.get_key(), -1);  // the end of input never waits
}

TEST_F(RuntimeTest, EverythingWrittenIsShownBeforeAnyKeyIsRead) {
  device.keys->keys = {Key{'4', false}, Key{13, false}, Key{'k', false}};
  runtime.write_standard("Podaj: ");
  const auto r = runtime.input().peek();
  EXPECT_EQ(r, '4');
  runtime.write_direct("!");
  runtime.get_key();
  // Each key's echo comes after the screen was shown.
  EXPECT_EQ(device.sink->log, "Podaj: [present text]4[present text]\n![present text]");
}

TEST_F(RuntimeTest, PollingDuringADrawingLetsTheDeviceRefresh) {
  device.keys->more = true;
  EXPECT_FALSE(runtime.key_waiting());
  EXPECT_EQ(device.sink->log, "[frame]");
}

TEST_F(RuntimeTest, GraphicsOpenAndCloseSwitchWhatIsPresented) {
  runtime.write_standard("before");
  runtime.open_graphics();
  EXPECT_TRUE(runtime.graphics_open());
  runtime.painter().put_pixel(1, 1, 4);
  runtime.close_graphics();
  EXPECT_FALSE(runtime.graphics_open());
  EXPECT_EQ(device.sink->log, "before[present graphics][present text]");
  EXPECT_EQ(runtime.text().at(0, 0).ch, 'b');  // the text screen is back as it stood
}

// Whatever a device's source or sink reports ends the run with the status
// that belongs to it, and the message comes after the device has put the
// screen back, with the device's notices.
TEST(RuntimeDeathTest, WhatADeviceReportsEndsTheRunWithItsStatusAfterTheScreenIsBack) {
  using Kind = DeviceError::Kind;
  enum class Where { Keys, Drawing, Text };
  struct Case {
    const char* name;
    Where where;
    std::function<void(InputEvents&)> fault;
    int status;
    const char* message;
  };
  const auto error = [](Kind kind) { return [kind](InputEvents&) { throw DeviceError(kind, "the fault"); }; };
  const Case cases[] = {
      {"Ctrl-C typed", Where::Keys, [](InputEvents& events) { events.interrupt(); }, 130, ""},
      {"window closed during a drawing", Where::Drawing, [](InputEvents&) { throw Interrupted{}; }, 130, ""},
      {"keys cannot be read", Where::Keys, error(Kind::Input), 1, ".*: the fault"},
      {"output lost", Where::Text, error(Kind::Output), 3, ".*: the fault"},
      {"the device went away", Where::Drawing, error(Kind::Unavailable), 2, ".*: the fault"},
  };
  const auto run = [](const Case& c) {
    FakeDevice device;
    Runtime runtime{Settings{}, device.maker()};
    device.sink->note("a notice from the start");
    InputEvents unused;
    switch (c.where) {
      case Where::Keys: device.keys->fault = c.fault; break;
      case Where::Drawing:
        device.sink->fault_at_show = [&](Moment::Why why) {
          if (why == Moment::Why::Frame) c.fault(unused);
        };
        break;
      case Where::Text: device.sink->fault_at_text = [&] { c.fault(unused); }; break;
    }
    runtime.write_standard("x");
    runtime.key_waiting();
    runtime.get_key();
    std::exit(0);
  };
  for (const Case& c : cases) {
    const std::string expected = std::string("\\[shutdown\\]\n.*: a notice from the start\n") + c.message;
    EXPECT_EXIT(run(c), ::testing::ExitedWithCode(c.status), expected) << c.name;
  }
}

}  // namespace
}  // namespace symulacje
