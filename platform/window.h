#pragma once
// The one top-level window, its message queue and the display kit.
//
// Messages are typed (platform/window_message.h): a kind and its payload.
// Later starts of the program hand their command lines over as
// msg::CommandLine messages.
//
// Two backends implement Window: SDL2 (a real window) and headless (memory
// only, driven by scripts and tests). The queue is thread-safe: post() may be
// called from any thread; everything else belongs to the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_message.h"

namespace teldora {

// The device screen as the window system reports it.
struct ScreenMetrics {
  int width = 240;
  int height = 320;
  int dpi = 96;
};

// A frame of the display kit: RGB565 pixels, pitch in bytes.
struct FrameBuffer {
  uint16_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// The full-screen display kit of a window.
class Display {
 public:
  virtual ~Display() = default;
  // Grants the back buffer for one frame; false when no frame can be drawn.
  virtual bool begin_scene(FrameBuffer& out) = 0;
  // Hands the back buffer back and shows it.
  virtual void swap() = 0;
  // The time from one refresh of the screen to the next, in microseconds:
  // frames of something moving come no faster than this.
  virtual uint32_t refresh_period_us() const { return 16667; }
};

class Window {
 public:
  virtual ~Window() = default;

  // Creates the window of the device screen's size. While it exists, later
  // starts find it under class_name (the single-instance socket) and their
  // command lines arrive as msg::CommandLine messages. False when no window
  // could be made.
  virtual bool create(const std::u16string& class_name, const std::u16string& title) = 0;
  virtual bool exists() const = 0;
  // Destroys the window; a Destroy message follows.
  virtual void destroy() = 0;

  // Thread-safe.
  virtual void post(Message message) = 0;
  // Takes the next message without waiting; false when the queue is empty.
  virtual bool peek(Message& out) = 0;
  // How many messages are queued (timers not counted).
  virtual size_t pending() const = 0;
  // Waits for the next message.
  virtual void wait(Message& out) = 0;
  // Waits at most ms for a message; false on time-out.
  virtual bool wait_for(Message& out, uint32_t ms) = 0;

  // Waits at most ms for the first queued message of this kind and takes it,
  // leaving every other message queued in its order; false on time-out.
  // (What a wait on one hidden window's messages is elsewhere.)
  virtual bool wait_for_kind(MessageKind kind, Message& out, uint32_t ms) = 0;

  // Periodic msg::Timer messages with this id; set again to change the
  // period.
  virtual void set_timer(uint32_t id, uint32_t period_ms) = 0;
  virtual void kill_timer(uint32_t id) = 0;

  // Pen capture: releasing it (or losing it to the system) posts
  // msg::CaptureLost.
  virtual void capture_pen() = 0;
  virtual void release_pen() = 0;

  // Asks for a Paint message.
  virtual void invalidate() = 0;
  // Windowed drawing: copies an RGB565 picture (pitch in bytes) to the
  // window at (0, 0).
  virtual void paint(const uint16_t* pixels, int pitch, int width, int height) = 0;

  // Text entry, on while a text field shows: typed text arrives as msg::Char
  // messages, the input method's composition as msg::Composition, and an
  // on-screen keyboard may show. Off, typing gives keys only.
  virtual void start_text_input() = 0;
  virtual void stop_text_input() = 0;
  virtual bool text_input_on() const = 0;
  // Where the caret is (screen pixels), so that the input method's window
  // opens beside it.
  virtual void set_text_input_rect(int x, int y, int width, int height) = 0;
  // The host's clipboard; empty when it holds no text.
  virtual std::u16string clipboard_text() = 0;
  virtual void set_clipboard_text(const std::u16string& text) = 0;
  // Whether a text caret blinks here (a real window) or always shows.
  virtual bool caret_blinks() const = 0;

  virtual ScreenMetrics screen() const = 0;
  virtual void move(int x, int y, int width, int height) = 0;
  virtual void minimize() = 0;
  virtual void bring_to_front() = 0;

  // A modal message box with one OK button.
  virtual void message_box(const std::u16string& caption, const std::u16string& text) = 0;

  // The display kit for this window, or null.
  virtual std::unique_ptr<Display> create_display() = 0;

  // What the window shows now, read back from the window system as RGB565
  // (tightly packed); false when it cannot be read.
  virtual bool capture_screen(std::vector<uint16_t>& out, int& width, int& height) = 0;

  // The frame shown last (by a display's swap or by paint), RGB565, tightly
  // packed; empty before the first frame.
  virtual std::vector<uint16_t> last_frame(int& width, int& height) const = 0;
};

// Receives every window message after the window procedure (the contact
// store, which also registers the window with its change source).
class MessageHook {
 public:
  virtual ~MessageHook() = default;
  // Called once when the hook is installed.
  virtual void hook_window(Window& window) = 0;
  virtual void on_window_message(const Message& message) = 0;
};

// A headless window whose screen size can be changed (the script driver's
// "resize"); a msg::SettingChange for the work area follows.
class ResizableWindow {
 public:
  virtual ~ResizableWindow() = default;
  virtual void resize_screen(int width, int height) = 0;
};

// TELDORA_SCREEN=WxH@DPI, or the default for the backend.
ScreenMetrics screen_from_environment(ScreenMetrics fallback);

std::unique_ptr<Window> make_headless_window(ScreenMetrics screen);
// Null when no display can be opened (error in message).
std::unique_ptr<Window> make_sdl_window(ScreenMetrics* emulated, std::string& message);

// Writes RGB565 pixels as an 8-bit RGB PNG; false on failure.
bool write_png_565(const std::string& host_path, const uint16_t* pixels, int pitch, int width,
                   int height);

}  // namespace teldora
