// The headless window: the screen is an RGB565 buffer in memory, input comes
// from whoever posts messages (the script driver, tests).

#include <cstdio>

#include "platform/utf.h"
#include "platform/window_common.h"

namespace teldora {

namespace {

// Declared ahead because the display holds a reference to the window, while the window creates
// displays; the display's methods that use the window follow both classes.
class HeadlessWindow;

// Draws into a buffer of its own and passes finished frames to the window. It does not own the
// window, which must outlive it.
class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(HeadlessWindow& window) : m_window(window) {}
  bool begin_scene(FrameBuffer& out) override;
  void swap() override;

 private:
  HeadlessWindow& m_window;
  std::vector<uint16_t> m_buffer;
  int m_width = 0;
  int m_height = 0;
};

// Both ways of showing a picture, present() and show_frame(), end in keep_frame(), so that
// capture_screen() can return whichever came last.
class HeadlessWindow : public WindowCommon, public ResizableWindow {
 public:
  explicit HeadlessWindow(ScreenMetrics screen) : m_screen(screen) {}
  // Ends the hand-overs while the queue they post to still exists.
  ~HeadlessWindow() override { stop_listening(); }

  bool peek(Message& out) override { return take(out); }
  void wait(Message& out) override {
    // Waits in rounds of a second and returns only with a message; a round that times out just
    // starts the next.
    while (!take_waiting(out, 1000)) {
    }
  }
  bool wait_for(Message& out, uint32_t ms) override { return take_waiting(out, ms); }
  void present(const uint16_t* pixels, int pitch, int width, int height) override {
    // Clears the pending flag, so that the next invalidate() posts a Paint again.
    painted();
    keep_frame(pixels, pitch, width, height);
  }
  ScreenMetrics screen() const override { return m_screen; }
  void move(int, int, int, int) override {}
  // Like a window on a desktop: minimising deactivates it, and bringing it
  // back (a later start's command line does) activates it again.
  void minimize() override {
    // Only a real change is reported: minimising twice posts one Activate.
    if (!m_active) return;
    m_active = false;
    post(Message(msg::Activate{false}));
  }
  void bring_to_front() override {
    if (m_active) return;
    m_active = true;
    post(Message(msg::Activate{true}));
  }
  void message_box(const std::u16string& caption, const std::u16string& text) override {
    std::fprintf(stderr, "message box: %s: %s\n", to_utf8(caption).c_str(), to_utf8(text).c_str());
  }
  std::unique_ptr<Display> create_display() override {
    return std::make_unique<HeadlessDisplay>(*this);
  }
  bool capture_screen(std::vector<uint16_t>& out, int& width, int& height) override {
    // No frame shown yet means an empty copy, reported as false.
    out = last_frame(width, height);
    return !out.empty();
  }
  void resize_screen(int width, int height) override {
    // The new size is stored before the message is posted, so whoever handles it reads the new
    // size from screen(). The dpi stays as it was.
    m_screen.width = width;
    m_screen.height = height;
    post(Message(msg::SettingChange{msg::SettingReason::WorkArea}));
  }
  void show_frame(const uint16_t* pixels, int width, int height) {
    painted();  // the frame covers the whole window
    // Two bytes a pixel and no padding between rows.
    keep_frame(pixels, width * 2, width, height);
  }

 private:
  ScreenMetrics m_screen;
  bool m_active = true;  // UI thread only
};

bool HeadlessDisplay::begin_scene(FrameBuffer& out) {
  const ScreenMetrics s = m_window.screen();
  // The buffer is remade, in black, only when the screen size has changed, as on the first call;
  // otherwise the last frame's pixels are still in it. Remaking it makes the pointer from an
  // earlier frame invalid. A 240x320 screen gives 76800 pixels with a pitch of 480.
  if (s.width != m_width || s.height != m_height) {
    m_width = s.width;
    m_height = s.height;
    m_buffer.assign(size_t(m_width) * size_t(m_height), 0);
  }
  out = FrameBuffer{m_buffer.data(), m_width, m_height, m_width * 2};
  return true;
}

// The window copies the pixels, so the next scene can draw over this buffer without changing the
// frame shown.
void HeadlessDisplay::swap() { m_window.show_frame(m_buffer.data(), m_width, m_height); }

}  // namespace

std::unique_ptr<Window> make_headless_window(ScreenMetrics screen) {
  return std::make_unique<HeadlessWindow>(screen);
}

}  // namespace teldora
