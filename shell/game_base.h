#pragma once
// The program's one window and the main loop around it: the window procedure
// that turns window messages into the host's events, the frame timing, and
// the full-screen display.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/window.h"
#include "shell/game_host.h"

namespace teldora {

class ScriptDriver;

class GameBase {
 public:
  // Takes the window (not yet created) and creates it under the class name
  // "VeneerClass_" + name, logging " GameBase 0" to " GameBase 5". Releases
  // the single-instance mutex once the window exists.
  GameBase(std::unique_ptr<Window> window, const std::u16string& name);
  ~GameBase();
  GameBase(const GameBase&) = delete;
  GameBase& operator=(const GameBase&) = delete;

  static GameBase* instance() { return s_instance; }

  void set_host(GameHost* host) { m_host = host; }
  GameHost* host() const { return m_host; }
  void set_script(ScriptDriver* driver) { m_script = driver; }

  // Runs until the quit message; returns its exit code.
  int message_loop();
  // One full-screen frame: tick, and draw when something changed.
  void frame();
  // The window procedure.
  void handle(const Message& message);

  // Creates the full-screen display (frames from the idle loop).
  void set_fullscreen();
  void quit(int exit_code = 0);

  Window& window() { return *m_window; }
  const std::u16string& class_name() const { return m_class_name; }
  ScreenMetrics screen() const { return m_screen; }
  bool has_display() const { return m_display != nullptr; }

 private:
  void resolution_changed();
  void send_pen_up(uint32_t stamp);
  static double clamp_dt(uint32_t elapsed_ms);

  static GameBase* s_instance;

  std::unique_ptr<Window> m_window;
  std::u16string m_class_name;
  std::u16string m_title;
  GameHost* m_host = nullptr;
  ScriptDriver* m_script = nullptr;
  std::unique_ptr<Display> m_display;
  ScreenMetrics m_screen;
  std::deque<std::u16string> m_command_lines;
  bool m_inactive = false;
  bool m_paused = false;
  bool m_drew_before = false;
  int m_last_pen_x = kNoPen;
  int m_last_pen_y = kNoPen;
  uint32_t m_last_tick = 0;

  static constexpr int kNoPen = -1000000;
  static constexpr uint32_t kFrameTimer = 1;
};

}  // namespace teldora
