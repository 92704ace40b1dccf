// The headless window: its queue, timers, pen capture, frames and hand-overs.

#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"
#include "platform/instance.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "platform/window_common.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

// Drives the headless platform layer without a real screen: a message queue fed from several
// threads, a window that passes on input, setting changes and hand-overs as messages, and the
// helpers that turn host text and an environment setting into typed values. Tests post or trigger
// something, then drain the queue with take, peek or a timed wait, so both the order and the
// absence of messages can be checked. Waits that expect nothing use short timeouts, and those that
// expect a message use long ones.
TEST(MessageQueue, KeepsOrderAcrossThreads) {
  MessageQueue q;
  std::thread a([&] {
    for (uint32_t i = 0; i < 1000; ++i) q.post(Message(msg::KeyDown{i}));
  });
  std::thread b([&] {
    for (uint32_t i = 0; i < 1000; ++i) q.post(Message(msg::KeyUp{i}));
  });
  // Both threads are joined before draining, so a false from take means the queue is empty and not
  // that a sender is still busy.
  a.join();
  b.join();
  uint32_t next_down = 0, next_up = 0;
  Message m;
  int count = 0;
  while (q.take(m)) {
    // The two senders may interleave freely, but each one's numbers must rise without a gap. The
    // message kind tells which counter to compare with.
    if (const msg::KeyDown* k = m.as<msg::KeyDown>()) EXPECT_EQ(k->key, next_down++);
    else EXPECT_EQ(m.get<msg::KeyUp>().key, next_up++);
    ++count;
  }
  EXPECT_EQ(count, 2000);
}

TEST(MessageQueue, TimerComesOnlyWhenQueueIsEmptyAndDue) {
  MessageQueue q;
  q.set_timer(7, 30);
  Message m;
  // The 30 ms have not passed yet, so the timer gives nothing even though the queue is empty.
  EXPECT_FALSE(q.take(m));
  q.post(Message(msg::Help{}));
  const uint32_t start = tick_count();
  ASSERT_TRUE(q.wait_for(m, 1000));
  EXPECT_EQ(m.kind(), MessageKind::Help);
  ASSERT_TRUE(q.wait_for(m, 1000));
  ASSERT_EQ(m.kind(), MessageKind::Timer);
  EXPECT_EQ(m.get<msg::Timer>().id, 7u);
  // The clock is read after the timer was set, so slightly less than 30 ms may be measured; 25
  // leaves room for that.
  EXPECT_GE(tick_count() - start, 25u);
  q.kill_timer(7);
  // The wait is twice the timer's interval, so a timer still running would show up in it.
  EXPECT_FALSE(q.wait_for(m, 60));
}

TEST(MessageQueue, WaitWakesForAPostFromAnotherThread) {
  MessageQueue q;
  std::thread t([&] {
    sleep_ms(20);
    q.post(Message(msg::SchedulerWake{}));
  });
  Message m;
  EXPECT_TRUE(q.wait_for(m, 5000));
  EXPECT_EQ(m.kind(), MessageKind::SchedulerWake);
  t.join();
}

TEST(MessageQueue, WaitForOneKindLeavesTheOthersInOrder) {
  MessageQueue q;
  q.post(Message(msg::KeyDown{1}));
  q.post(Message(msg::KeyDown{2}));
  std::thread t([&] {
    sleep_ms(20);
    q.post(Message(msg::SchedulerWake{}));
  });
  Message m;
  // Two key messages are already queued, so this wait must pass over them and keep blocking until
  // the other thread posts.
  ASSERT_TRUE(q.wait_for_kind(MessageKind::SchedulerWake, m, 5000));
  t.join();
  // The wake was taken out by the first wait, so this one times out despite the waiting keys.
  EXPECT_FALSE(q.wait_for_kind(MessageKind::SchedulerWake, m, 20));
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.get<msg::KeyDown>().key, 1u);
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.get<msg::KeyDown>().key, 2u);
  EXPECT_FALSE(q.take(m));
}

TEST(HeadlessWindow, PenReleaseReportsLossOfCaptureOnce) {
  auto w = make_headless_window(ScreenMetrics{240, 320, 96});
  w->capture_pen();
  w->release_pen();
  // Nothing is captured any more, so this second release must post no message.
  w->release_pen();
  Message m;
  ASSERT_TRUE(w->peek(m));
  EXPECT_EQ(m.kind(), MessageKind::CaptureLost);
  EXPECT_FALSE(w->peek(m));
}

TEST(HeadlessWindow, DisplayShowsFramesOfTheScreenSize) {
  auto w = make_headless_window(ScreenMetrics{3, 2, 96});
  auto display = w->create_display();
  FrameBuffer fb;
  ASSERT_TRUE(display->begin_scene(fb));
  ASSERT_EQ(fb.width, 3);
  ASSERT_EQ(fb.height, 2);
  // Six pixels for 3 by 2, each with its own value, so the last one, 0xF800 + 5 = 0xF805, shows
  // that the frame arrived whole.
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
  ASSERT_EQ(m.kind(), MessageKind::SettingChange);
  EXPECT_EQ(m.get<msg::SettingChange>().reason, msg::SettingReason::WorkArea);
  // The same display is asked again and refills the buffer description: 4 × 5 = 20 pixels.
  ASSERT_TRUE(display->begin_scene(fb));
  EXPECT_EQ(fb.width * fb.height, 20);
}

TEST(HeadlessWindow, LaterStartsArriveAsCommandLines) {
  testing::TempEnv env;
  auto w = make_headless_window(ScreenMetrics{});
  ASSERT_TRUE(w->create(u"VeneerClass_Test", u"Test"));
  // Only tag 0 is a command line; other hand-overs are dropped.
  ASSERT_EQ(send_to_running_instance(u"VeneerClass_Test", 1, u"other tag").status,
            HandOverStatus::Delivered);
  ASSERT_EQ(send_to_running_instance(u"VeneerClass_Test", 0, u"recents").status,
            HandOverStatus::Delivered);
  Message m;
  // Both sends reported delivery, so the drop shows only here: the first message to come out is
  // the later one, "recents".
  ASSERT_TRUE(w->wait_for(m, 1000));
  ASSERT_EQ(m.kind(), MessageKind::CommandLine);
  EXPECT_EQ(m.get<msg::CommandLine>().text, u"recents");
  EXPECT_FALSE(w->wait_for(m, 50));
  w->destroy();
  EXPECT_EQ(send_to_running_instance(u"VeneerClass_Test", 0, u"gone").status,
            HandOverStatus::NotRunning);
}

// The input method's text and cursor come from the host in UTF-8 and code
// points; a character outside the basic plane is two UTF-16 units.
TEST(HostText, CompositionCursorCountsCodePoints) {
  // The cursor goes in as code points and comes out as UTF-16 units. In the CJK case, 2 code
  // points are a pair plus a single unit, so 3.
  const struct {
    const char* utf8;
    int cursor;
    std::u16string text;
    size_t want;
  } cases[] = {
      {"", 0, u"", 0},
      {"abc", 2, u"abc", 2},
      {"\xF0\x9F\x98\x80x", 1, u"\U0001F600x", 2},  // past the emoji's pair
      {"\xF0\xA0\x80\x80\xE4\xB8\x80", 2, u"\U00020000\u4E00", 3},  // CJK extension B
      {"ab", 9, u"ab", 2},  // clamped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const msg::Composition got = composition_from_host(c.utf8, c.cursor);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.cursor, c.want);
  }
}

TEST(HostText, TypedTextIsOneMessagePerCharacter) {
  const std::vector<msg::Char> got = chars_from_host("a\xF0\x9F\x98\x80\xD0\x96");
  // Seven bytes, or four UTF-16 units, make three messages: the emoji's surrogate pair stays
  // together in one.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].text, u"a");
  EXPECT_EQ(got[1].text, u"\U0001F600");
  EXPECT_EQ(got[2].text, u"\u0416");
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
    // The fallback's odd values show which source won. "320x240" gives 96 dpi, not the fallback's
    // 3, while a size of 10x10 or a trailing character makes the whole fallback apply, with no
    // field taken from the text.
    const ScreenMetrics s = screen_from_environment(ScreenMetrics{1, 2, 3});
    EXPECT_EQ(s.width, c.want.width);
    EXPECT_EQ(s.height, c.want.height);
    EXPECT_EQ(s.dpi, c.want.dpi);
  }
}

}  // namespace
}  // namespace teldora
