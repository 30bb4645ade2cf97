#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>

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

}  // namespace
}  // namespace symulacje
