// The headless window: its queue, timers, pen capture, frames and hand-overs.

#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"
#include "platform/instance.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

TEST(MessageQueue, KeepsOrderAcrossThreads) {
  MessageQueue q;
  std::thread a([&] {
    for (int i = 0; i < 1000; ++i) q.post(Message(msg::User, uint64_t(i)));
  });
  std::thread b([&] {
    for (int i = 0; i < 1000; ++i) q.post(Message(msg::User + 1, uint64_t(i)));
  });
  a.join();
  b.join();
  uint64_t next[2] = {0, 0};
  Message m;
  int count = 0;
  while (q.take(m)) {
    const int which = int(m.id - msg::User);
    EXPECT_EQ(m.wparam, next[which]++);
    ++count;
  }
  EXPECT_EQ(count, 2000);
}

TEST(MessageQueue, TimerComesOnlyWhenQueueIsEmptyAndDue) {
  MessageQueue q;
  q.set_timer(7, 30);
  Message m;
  EXPECT_FALSE(q.take(m));
  q.post(Message(msg::User));
  const uint32_t start = tick_count();
  ASSERT_TRUE(q.wait_for(m, 1000));
  EXPECT_EQ(m.id, msg::User);
  ASSERT_TRUE(q.wait_for(m, 1000));
  EXPECT_EQ(m.id, msg::Timer);
  EXPECT_EQ(m.wparam, 7u);
  EXPECT_GE(tick_count() - start, 25u);
  q.kill_timer(7);
  EXPECT_FALSE(q.wait_for(m, 60));
}

TEST(MessageQueue, WaitWakesForAPostFromAnotherThread) {
  MessageQueue q;
  std::thread t([&] {
    sleep_ms(20);
    q.post(Message(msg::ActiveObjects));
  });
  Message m;
  EXPECT_TRUE(q.wait_for(m, 5000));
  EXPECT_EQ(m.id, msg::ActiveObjects);
  t.join();
}

TEST(MessageQueue, WaitForOneIdLeavesTheOthersInOrder) {
  MessageQueue q;
  q.post(Message(msg::User, 1));
  q.post(Message(msg::User, 2));
  std::thread t([&] {
    sleep_ms(20);
    q.post(Message(msg::ActiveObjects));
  });
  Message m;
  ASSERT_TRUE(q.wait_for_id(msg::ActiveObjects, m, 5000));
  t.join();
  EXPECT_FALSE(q.wait_for_id(msg::ActiveObjects, m, 20));
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.wparam, 1u);
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.wparam, 2u);
  EXPECT_FALSE(q.take(m));
}

TEST(HeadlessWindow, PenReleaseReportsLossOfCaptureOnce) {
  auto w = make_headless_window(ScreenMetrics{240, 320, 96});
  w->capture_pen();
  w->release_pen();
  w->release_pen();
  Message m;
  ASSERT_TRUE(w->peek(m));
  EXPECT_EQ(m.id, msg::CaptureChanged);
  EXPECT_FALSE(w->peek(m));
}

TEST(HeadlessWindow, DisplayShowsFramesOfTheScreenSize) {
  auto w = make_headless_window(ScreenMetrics{3, 2, 96});
  auto display = w->create_display();
  FrameBuffer fb;
  ASSERT_TRUE(display->begin_scene(fb));
  ASSERT_EQ(fb.width, 3);
  ASSERT_EQ(fb.height, 2);
  for (int i = 0; i < 6; ++i) fb.pixels[i] = uint16_t(0xF800 + i);
  display->swap();
  int width = 0, height = 0;
  const auto frame = w->last_frame(width, height);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  ASSERT_EQ(frame.size(), 6u);
  EXPECT_EQ(frame[5], 0xF805);

  // A new screen size is a setting change, and the next frame has it.
  dynamic_cast<ResizableWindow&>(*w).resize_screen(4, 5);
  Message m;
  ASSERT_TRUE(w->peek(m));
  EXPECT_EQ(m.id, msg::SettingChange);
  EXPECT_EQ(m.wparam, msg::SettingWorkArea);
  ASSERT_TRUE(display->begin_scene(fb));
  EXPECT_EQ(fb.width * fb.height, 20);
}

TEST(HeadlessWindow, LaterStartsArriveAsCopyData) {
  testing::TempEnv env;
  auto w = make_headless_window(ScreenMetrics{});
  ASSERT_TRUE(w->create(u"VeneerClass_Test", u"Test"));
  ASSERT_EQ(send_to_running_instance(u"VeneerClass_Test", 0, u"recents").status,
            HandOverStatus::Delivered);
  Message m;
  ASSERT_TRUE(w->wait_for(m, 1000));
  EXPECT_EQ(m.id, msg::CopyData);
  EXPECT_EQ(m.wparam, 0u);
  EXPECT_EQ(m.text, u"recents");
  w->destroy();
  EXPECT_EQ(send_to_running_instance(u"VeneerClass_Test", 0, u"gone").status,
            HandOverStatus::NotRunning);
}

TEST(Points, PackAsSigned16BitHalves) {
  const std::pair<int, int> cases[] = {{0, 0}, {239, 319}, {-5, 7}, {32767, -32768}};
  for (auto [x, y] : cases) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    const int64_t l = pack_point(x, y);
    EXPECT_EQ(point_x(l), x);
    EXPECT_EQ(point_y(l), y);
  }
}

TEST(Screen, FromEnvironment) {
  testing::TempEnv env;
  const struct {
    const char* text;
    ScreenMetrics want;
  } cases[] = {
      {"480x640@192", {480, 640, 192}}, {"320x240", {320, 240, 96}},
      {"bad", {1, 2, 3}},              {"10x10@96", {1, 2, 3}},
      {"480x640@192x", {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    env.set("TELDORA_SCREEN", c.text);
    const ScreenMetrics s = screen_from_environment(ScreenMetrics{1, 2, 3});
    EXPECT_EQ(s.width, c.want.width);
    EXPECT_EQ(s.height, c.want.height);
    EXPECT_EQ(s.dpi, c.want.dpi);
  }
}

}  // namespace
}  // namespace teldora
