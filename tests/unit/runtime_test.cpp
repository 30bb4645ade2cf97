#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "devices/device_error.hpp"

namespace symulacje {
namespace {

// Records what the runtime asks of its device.
class FakeDevice : public Device {
 public:
  std::deque<Key> keys;
  std::string log;

  void present(const Display& d) override { log += d.graphics_mode ? "[present graphics]" : "[present text]"; }
  std::optional<Key> read_key() override {
    log += "[read]";
    if (keys.empty()) return std::nullopt;
    const Key k = keys.front();
    keys.pop_front();
    return k;
  }
  bool key_ready() override { return !keys.empty(); }
  void idle(const Display&) override { log += "[idle]"; }
  void text_written(std::string_view t) override { log += std::string(t); }
};

struct RuntimeTest : ::testing::Test {
  FakeDevice* device = new FakeDevice;
  Runtime runtime{Settings{}, std::unique_ptr<Device>(device)};
};

TEST_F(RuntimeTest, AnExtendedKeyGivesZeroThenItsScanCode) {
  device->keys = {Key{59, true}, Key{'x', false}};
  EXPECT_EQ(runtime.get_key(), 0);
  EXPECT_TRUE(runtime.key_waiting());
  EXPECT_EQ(runtime.get_key(), 59);
  EXPECT_EQ(runtime.get_key(), 'x');
  EXPECT_EQ(runtime.get_key(), -1);  // the end of input never waits
}

TEST_F(RuntimeTest, EverythingWrittenIsShownBeforeAnyKeyIsRead) {
  device->keys = {Key{'4', false}, Key{13, false}, Key{'k', false}};
  runtime.write_standard("Podaj: ");
  const auto r = runtime.input().peek();
  EXPECT_EQ(r, '4');
  runtime.write_direct("!");
  runtime.get_key();
  EXPECT_EQ(device->log, "Podaj: [present text][read]4[present text][read]\n![present text][read]");
}

TEST_F(RuntimeTest, PollingDuringADrawingLetsTheDeviceRefresh) {
  EXPECT_FALSE(runtime.key_waiting());
  EXPECT_EQ(device->log, "[idle]");
}

TEST_F(RuntimeTest, GraphicsOpenAndCloseSwitchWhatIsPresented) {
  runtime.write_standard("before");
  runtime.open_graphics();
  EXPECT_TRUE(runtime.graphics_open());
  runtime.painter().put_pixel(1, 1, 4);
  runtime.close_graphics();
  EXPECT_FALSE(runtime.graphics_open());
  EXPECT_EQ(device->log, "before[present graphics][present text]");
  EXPECT_EQ(runtime.text().at(0, 0).ch, 'b');  // the text screen is back as it stood
}

// A device that reports a fault from one of its calls, and says on standard
// error when it was shut down.
class FaultyDevice : public Device {
 public:
  enum class Call { ReadKey, KeyReady, TextWritten };
  FaultyDevice(Call call, std::function<void()> fault) : call_(call), fault_(std::move(fault)) {
    notice("a notice from the start");
  }

  void present(const Display&) override {}
  std::optional<Key> read_key() override {
    if (call_ == Call::ReadKey) fault_();
    return std::nullopt;
  }
  bool key_ready() override {
    if (call_ == Call::KeyReady) fault_();
    return true;
  }
  void text_written(std::string_view) override {
    if (call_ == Call::TextWritten) fault_();
  }
  void shutdown(const Display&) override { std::fputs("[shutdown]\n", stderr); }

 private:
  Call call_;
  std::function<void()> fault_;
};

// Whatever a device reports ends the run with the status that belongs to
// it, and the message comes after the device has put the screen back, with
// the device's notices.
TEST(RuntimeDeathTest, WhatADeviceReportsEndsTheRunWithItsStatusAfterTheScreenIsBack) {
  using Call = FaultyDevice::Call;
  using Kind = DeviceError::Kind;
  struct Case {
    const char* name;
    Call call;
    std::function<void()> fault;
    int status;
    const char* message;
  };
  const auto error = [](Kind kind) { return [kind] { throw DeviceError(kind, "the fault"); }; };
  const Case cases[] = {
      {"Ctrl-C at a key wait", Call::ReadKey, [] { throw Interrupted{}; }, 130, ""},
      {"window closed during a drawing", Call::KeyReady, [] { throw Interrupted{}; }, 130, ""},
      {"keys cannot be read", Call::ReadKey, error(Kind::Input), 1, ".*: the fault"},
      {"output lost", Call::TextWritten, error(Kind::Output), 3, ".*: the fault"},
      {"the device went away", Call::KeyReady, error(Kind::Unavailable), 2, ".*: the fault"},
  };
  const auto run = [](const Case& c) {
    Runtime runtime{Settings{}, std::make_unique<FaultyDevice>(c.call, c.fault)};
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
