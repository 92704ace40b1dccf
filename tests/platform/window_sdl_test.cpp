// The real window on an X server: frames shown as drawn, and input injected
// with xdotool arriving as pen, key and character messages.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/window.h"

namespace teldora {

// Sends the window what a window manager sends when the user closes it
// (x_close.cpp, apart because X11's macros clash with C++ names).
bool send_delete_window(unsigned long id);

namespace {

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display: install xvfb (xvfb-run) to run this test";
    ScreenMetrics screen{240, 320, 96};
    std::string error;
    m_window = make_sdl_window(&screen, error);
    ASSERT_TRUE(m_window) << error;
    ASSERT_TRUE(m_window->create(u"VeneerClass_SdlTest", u"TeldoraSdlTest"));
  }

  // Runs the queue until a message of the kind arrives (or 5 s pass).
  bool wait_for_kind(MessageKind kind, Message& out) {
    for (int i = 0; i < 500; ++i) {
      if (m_window->wait_for(out, 10) && out.kind() == kind) return true;
    }
    return false;
  }

  std::unique_ptr<Window> m_window;
};

TEST_F(SdlWindowTest, FrameIsShownBitExact) {
  auto display = m_window->create_display();
  FrameBuffer fb;
  ASSERT_TRUE(display->begin_scene(fb));
  ASSERT_EQ(fb.width, 240);
  ASSERT_EQ(fb.height, 320);
  // Pure channels, their neighbours and a sweep over all 65536 values show
  // whether red, green and blue sit in the right bits.
  std::vector<uint16_t> drawn(size_t(fb.width) * fb.height);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) {
      uint16_t v;
      if (y < 20) v = x < 60 ? 0xF800 : x < 120 ? 0x07E0 : x < 180 ? 0x001F : 0xFFFF;
      else v = uint16_t((y * fb.width + x) * 7);
      drawn[size_t(y) * fb.width + x] = v;
      reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(fb.pixels) + y * fb.pitch)[x] = v;
    }
  display->swap();
  std::vector<uint16_t> shown;
  int w = 0, h = 0;
  ASSERT_TRUE(m_window->capture_screen(shown, w, h));
  ASSERT_EQ(w, 240);
  ASSERT_EQ(h, 320);
  int wrong = 0;
  for (size_t i = 0; i < drawn.size(); ++i)
    if (shown[i] != drawn[i] && wrong++ < 5)
      ADD_FAILURE() << "pixel " << i << ": drew " << std::hex << drawn[i] << ", shown " << shown[i];
  EXPECT_EQ(wrong, 0);
}

TEST_F(SdlWindowTest, InjectedClickAndKeysArrive) {
  if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  auto display = m_window->create_display();
  FrameBuffer fb;
  ASSERT_TRUE(display->begin_scene(fb));
  display->swap();
  m_window->start_text_input();
  Message m;
  m_window->wait_for(m, 200);  // let the window map
  const std::string find = "xdotool search --sync --name '^TeldoraSdlTest$' | head -n 1";
  const std::string script =
      "w=$(" + find + ") && xdotool windowfocus --sync $w && "
      "xdotool mousemove --window $w 50 60 click 1 && xdotool key --window $w Return && "
      "xdotool type --delay 100 --window $w a";
  // xdotool runs beside the event loop, which must keep pumping meanwhile.
  std::string command = "(" + script + ") >/dev/null 2>&1 &";
  ASSERT_EQ(system(command.c_str()), 0);
  ASSERT_TRUE(wait_for_kind(MessageKind::PenDown, m));
  EXPECT_EQ(m.get<msg::PenDown>().x, 50);
  EXPECT_EQ(m.get<msg::PenDown>().y, 60);
  ASSERT_TRUE(wait_for_kind(MessageKind::PenUp, m));
  EXPECT_EQ(m.get<msg::PenUp>().x, 50);
  ASSERT_TRUE(wait_for_kind(MessageKind::KeyDown, m));
  EXPECT_EQ(m.get<msg::KeyDown>().key, 13u);
  ASSERT_TRUE(wait_for_kind(MessageKind::KeyUp, m));
  EXPECT_EQ(m.get<msg::KeyUp>().key, 13u);
  // With text input on, typing arrives as characters too.
  ASSERT_TRUE(wait_for_kind(MessageKind::Char, m));
  EXPECT_EQ(m.get<msg::Char>().text, u"a");
}

TEST_F(SdlWindowTest, ClosingTheWindowAsksToClose) {
  if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  Message m;
  m_window->wait_for(m, 100);
  FILE* p = popen("xdotool search --sync --name '^TeldoraSdlTest$' | head -n 1", "r");
  ASSERT_TRUE(p);
  unsigned long id = 0;
  ASSERT_EQ(fscanf(p, "%lu", &id), 1);
  pclose(p);
  ASSERT_TRUE(send_delete_window(id));
  ASSERT_TRUE(wait_for_kind(MessageKind::Close, m));
  // Closing is the program's choice: the window is still there.
  EXPECT_TRUE(m_window->exists());
}

}  // namespace
}  // namespace teldora
