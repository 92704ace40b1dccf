#pragma once
// The program's one window and the main loop around it: the window procedure
// that turns window messages into the host's events, the frame timing, the
// two display modes (the full-screen display, or drawing through the window
// while a text field or a system dialog shows), and the text field over the
// edit box that holds the focus.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/screen_info.h"
#include "gfx/screen_display.h"
#include "platform/window.h"
#include "shell/window_client.h"
#include "ui/native_edit_client.h"

namespace teldora {

class Bitmap16;
class ActiveScheduler;
class ScreenDisplay;
class ScriptDriver;
class TextField;

class MainWindow {
 public:
  // Takes the window (not yet created) and creates it under the class name
  // "VeneerClass_" + name, logging " GameBase 0" to " GameBase 5". Releases
  // the single-instance mutex once the window exists and starts the 40 ms
  // frame timer. A second MainWindow is a fatal error.
  MainWindow(std::unique_ptr<Window> window, const std::u16string& name);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  static MainWindow* instance() { return s_instance; }

  void set_host(WindowClient* host) { m_host = host; }
  WindowClient* host() const { return m_host; }
  void set_script(ScriptDriver* driver) { m_script = driver; }
  ScriptDriver* script() const { return m_script; }
  // Installs the hook that sees every message after the window procedure.
  void set_message_hook(MessageHook* hook);

  // Runs until the quit message; returns its exit code. While something
  // moves, frames come at the display's refresh period; at rest (the host
  // not animating) the loop sleeps in the queue until the next message or
  // timer, and runs a frame once a second at most otherwise.
  int message_loop();
  // How often the loop went round (each wait that ended, each message,
  // each frame), and how many frames it ran: what a phone's battery pays.
  uint64_t loop_turns() const { return m_loop_turns; }
  uint64_t frames_run() const { return m_frames_run; }
  // The longest the loop sleeps at rest before it runs a frame anyway.
  static constexpr uint32_t kRestWakeMs = 1000;
  // One full-screen frame: tick, and draw when something changed.
  void frame();
  // The window procedure: the scheduler's messages go to it, input meant
  // for the text field to the field, everything else to one handler per
  // kind; then the message hook sees it.
  void handle(const Message& message);

  // The area screens may use, by the current mode.
  ScreenInfo client_area() const;
  // The device screen as the window system reports it now.
  ScreenInfo device_screen() const;

  void set_key_capture(bool on);
  void set_windowed(bool task_bar_shown);
  void set_fullscreen(int orientation);
  // Gives the focus to an edit box (its text field over it), moves the field
  // after the box, or with none ends text entry.
  void set_native_edit(NativeEditClient* element, bool create);
  NativeEditClient* native_edit() const { return m_native_edit; }
  // The text field over the focused edit box, or null.
  TextField* text_field() const { return m_field.get(); }

  void minimize();
  void bring_to_front();
  void pause() { m_paused = true; }
  void quit(int exit_code = 0);

  Window& window() { return *m_window; }
  const std::u16string& class_name() const { return m_class_name; }
  ScreenMetrics screen() const { return m_window->screen(); }
  bool has_display() const { return m_display != nullptr; }
  bool windowed() const { return m_windowed; }
  bool paused() const { return m_paused; }
  bool inactive() const { return m_inactive; }
  int orientation() const { return m_display_params.orientation; }

  static constexpr uint32_t kFrameTimer = 1;
  static constexpr uint32_t kFramePeriodMs = 40;

 private:
  void resolution_changed();
  void window_layout();
  void create_display();
  void put_text_into_field();
  void make_field(const NativeEditClient& element);
  void destroy_field();
  void field_changed_place();
  bool caret_on() const;
  void send_pen_up(uint32_t stamp);
  static double clamp_dt(uint32_t elapsed_ms);
  void run_paced_frame(uint64_t now_us);
  uint32_t refresh_period_us() const;

  // Input meant for the text field goes there; true when it was the field's.
  bool route_to_field(const Message& m);
  void track_modifiers(const Message& m);
  void dispatch(const Message& m);
  // One handler per message kind.
  void on_destroy();
  void on_activate(const msg::Activate& m);
  void on_paint();
  void on_close();
  void on_setting_change(const msg::SettingChange& m);
  void on_command_line(const msg::CommandLine& m);
  void on_command_line_due();
  void on_help();
  void on_key(uint32_t virtual_key, bool down, bool repeat, uint32_t scan_code);
  void on_hot_key(const msg::HotKey& m);
  void on_char(const msg::Char& m);
  void on_text_change(const msg::TextChange& m);
  void on_timer(const msg::Timer& m);
  void on_pen_down(const msg::PenDown& m, uint32_t time);
  void on_pen_move(const msg::PenMove& m, uint32_t time);
  void on_pen_up(const msg::PenUp& m);
  void on_capture_lost(uint32_t time);

  static MainWindow* s_instance;

  std::unique_ptr<Window> m_window;
  // Made with the window and destroyed before it.
  std::unique_ptr<ActiveScheduler> m_scheduler;
  std::u16string m_class_name;
  std::u16string m_title;
  WindowClient* m_host = nullptr;
  ScriptDriver* m_script = nullptr;
  MessageHook* m_hook = nullptr;
  std::unique_ptr<ScreenDisplay> m_display;
  bool m_created = false;
  bool m_inactive = false;
  bool m_paused = false;
  int m_last_pen_x = kNoPen;
  int m_last_pen_y = kNoPen;
  uint32_t m_last_tick = 0;
  // The loop's pace, in tick_count_us() time: when the last frame started
  // and when the next is due.
  uint64_t m_frame_started_us = 0;
  uint64_t m_next_frame_us = 0;
  uint64_t m_loop_turns = 0;
  bool m_first_frame_shown = false;  // " start: first frame" is logged once
  uint64_t m_frames_run = 0;
  NativeEditClient* m_native_edit = nullptr;
  std::unique_ptr<TextField> m_field;
  bool m_field_pen = false;  // a press inside the field is being dragged
  bool m_shift = false;
  bool m_ctrl = false;
  uint32_t m_sip_preference = 0;
  int m_menu_bar_height = 0;
  bool m_windowed = true;
  bool m_task_bar_shown = true;
  bool m_key_capture = true;
  DisplayParams m_display_params;
  std::unique_ptr<Bitmap16> m_paint_bitmap;
  std::deque<std::u16string> m_command_lines;
  ScreenInfo m_device_screen;

  static constexpr int kNoPen = -1000000;
};

}  // namespace teldora
