#pragma once
// The one top-level window, its message queue and the display kit.
//
// Messages carry the window system's numbers so that the shell's window
// procedure reads like one: pen positions are packed into lparam as signed
// 16-bit halves (x low, y high), key messages carry the virtual key in wparam
// and the key data in lparam (bit 30 set for an auto-repeat), copy-data
// carries its tag in wparam and its characters in text.
//
// Two backends implement Window: SDL2 (a real window) and headless (memory
// only, driven by scripts and tests). The queue is thread-safe: post() may be
// called from any thread; everything else belongs to the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace teldora {

class TextField;

namespace msg {
inline constexpr uint32_t Create = 0x0001;
inline constexpr uint32_t Destroy = 0x0002;
inline constexpr uint32_t Activate = 0x0006;         // wparam: 0 inactive, 1 active
inline constexpr uint32_t Paint = 0x000F;
inline constexpr uint32_t Close = 0x0010;
inline constexpr uint32_t Quit = 0x0012;             // wparam: exit code
inline constexpr uint32_t SettingChange = 0x001A;    // wparam: change code
inline constexpr uint32_t CopyData = 0x004A;         // wparam: data tag, text: data
inline constexpr uint32_t Help = 0x0053;
inline constexpr uint32_t KeyDown = 0x0100;
inline constexpr uint32_t KeyUp = 0x0101;
inline constexpr uint32_t Char = 0x0102;             // wparam: UTF-16 code unit
inline constexpr uint32_t Command = 0x0111;          // wparam: notification << 16 | id
inline constexpr uint32_t Timer = 0x0113;            // wparam: timer id
inline constexpr uint32_t HotKey = 0x0312;
inline constexpr uint32_t PenMove = 0x0200;
inline constexpr uint32_t PenDown = 0x0201;
inline constexpr uint32_t PenUp = 0x0202;
inline constexpr uint32_t CaptureChanged = 0x0215;
inline constexpr uint32_t User = 0x0400;
inline constexpr uint32_t ActiveObjects = 1029;      // the active scheduler's wake-up
inline constexpr uint32_t CommandLine = 1058;        // a queued command line is due

inline constexpr uint32_t SettingWorkArea = 47;
inline constexpr uint32_t SettingReset = 0x3002;
inline constexpr uint32_t SettingInputPanel = 224;
inline constexpr int64_t KeyRepeatBit = int64_t(1) << 30;
}  // namespace msg

struct Message {
  Message() = default;
  explicit Message(uint32_t message_id, uint64_t w = 0, int64_t l = 0)
      : id(message_id), wparam(w), lparam(l) {}

  uint32_t id = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
  std::u16string text;  // copy-data characters
  uint32_t time = 0;    // tick count when it was queued
};

inline int64_t pack_point(int x, int y) {
  return int64_t((uint32_t(uint16_t(int16_t(y))) << 16) | uint16_t(int16_t(x)));
}
inline int point_x(int64_t lparam) { return int16_t(uint16_t(lparam & 0xFFFF)); }
inline int point_y(int64_t lparam) { return int16_t(uint16_t((lparam >> 16) & 0xFFFF)); }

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
};

class Window {
 public:
  virtual ~Window() = default;

  // Creates the window of the device screen's size. While it exists, later
  // starts find it under class_name (the single-instance socket) and their
  // command lines arrive as copy-data messages. False when no window could
  // be made.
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

  // Waits at most ms for the first queued message with this id and takes it,
  // leaving every other message queued in its order; false on time-out.
  // (What a wait on one hidden window's messages is elsewhere.)
  virtual bool wait_for_id(uint32_t id, Message& out, uint32_t ms) = 0;

  // Periodic timer messages with wparam = id; set again to change the period.
  virtual void set_timer(uint32_t id, uint32_t period_ms) = 0;
  virtual void kill_timer(uint32_t id) = 0;

  // Pen capture: releasing it (or losing it to the system) posts
  // CaptureChanged.
  virtual void capture_pen() = 0;
  virtual void release_pen() = 0;

  // Asks for a Paint message.
  virtual void invalidate() = 0;
  // Windowed drawing: copies an RGB565 picture to the window at (0, 0), with
  // the text field (if any) drawn over it.
  virtual void paint(const uint16_t* pixels, int pitch, int width, int height) = 0;

  // The text field laid over an edit box (one at a time). While it exists,
  // typed characters, the editing keys and presses inside it go to the field
  // instead of the queue; its changes arrive as msg::Command with
  // TextField::kTextChanged << 16 | TextField::kFieldId.
  virtual TextField& create_text_field(bool multiline) = 0;
  virtual void destroy_text_field() = 0;
  virtual TextField* text_field() = 0;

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
// "resize"); a SettingChange with the work-area code follows.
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
