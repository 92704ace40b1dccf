/*
 * Owns the program's single window and turns its messages into calls on the host. Two sources
 * drive the host's ticks: without a display the window timer ticks it and asks for a repaint,
 * while with one the idle branch of the message loop runs frames that draw to the display. Both
 * share m_last_tick, so changing from one to the other does not count time twice. Destroy posts
 * Quit, and Quit ends the loop with its exit code. The host is not owned and may be null, in which
 * case its events are dropped.
 */
#include "shell/game_base.h"

#include <algorithm>

#include "foundation/keys.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "shell/script_driver.h"
#include "shell/single_instance.h"

namespace teldora {

GameBase* GameBase::s_instance = nullptr;

namespace {

void log_timed(std::u16string_view text) { log() << tick_count() << text; }

}  // namespace

GameBase::GameBase(std::unique_ptr<Window> window, const std::u16string& name)
    : m_window(std::move(window)), m_class_name(window_class_name(name)), m_title(name) {
  if (s_instance) fatal(u"Singleton::Singleton()", u"Singleton is already instantiated");
  s_instance = this;
  log_timed(u" GameBase 0\n");
  log_timed(u" GameBase 1\n");
  log_timed(u" GameBase 2\n");
  log_timed(u" GameBase 3\n");
  m_screen = m_window->screen();
  log_timed(u" GameBase 4\n");
  const bool created = m_window->create(m_class_name, m_title);
  log_timed(u" GameBase 5\n");
  release_single_instance();
  if (created) m_window->set_timer(kFrameTimer, 40);
  // Set last, so the time spent creating the window does not count in the first tick.
  m_last_tick = tick_count();
}

GameBase::~GameBase() {
  m_window->kill_timer(kFrameTimer);
  m_command_lines.clear();
  m_display.reset();
  m_window.reset();
  release_single_instance();
  s_instance = nullptr;
}

void GameBase::set_fullscreen() {
  m_display = m_window->create_display();
  m_window->kill_timer(kFrameTimer);
  m_drew_before = false;
}

void GameBase::quit(int exit_code) { m_window->post(Message(msg::Quit, uint64_t(exit_code))); }

// Turns milliseconds into seconds within 0.001 to 0.1: 40 gives 0.04, 0 gives 0.001 and 3000 gives
// 0.1, so a long stall does not become one huge step.
double GameBase::clamp_dt(uint32_t elapsed_ms) {
  return std::clamp(elapsed_ms * 0.001, 0.001, 0.1);
}

int GameBase::message_loop() {
  Message m;
  for (;;) {
    if (m_script) m_script->step();
    if (m_inactive || m_paused || !m_display) {
      // A script must go on while no frames run, so it never waits long.
      if (m_script) {
        // On a timeout the loop starts over, so the script steps about every 10 ms even when no
        // messages arrive.
        if (!m_window->wait_for(m, 10)) continue;
      } else {
        m_window->wait(m);
      }
    } else if (!m_window->peek(m)) {
      frame();
      sleep_ms(10);
      continue;
    }
    if (m.id == msg::Quit) return int(m.wparam);
    handle(m);
  }
}

void GameBase::frame() {
  const uint32_t now = tick_count();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  const double dt = clamp_dt(now - m_last_tick);
  m_last_tick = now;
  if (!m_host) return;
  m_host->tick(dt);
  if (!m_display || !m_host->needs_redraw(m_drew_before)) return;
  FrameBuffer buffer;
  // If no scene can begin, m_drew_before keeps its value, so a first draw that failed is still
  // reported as not done.
  if (!m_display->begin_scene(buffer)) return;
  m_host->draw(buffer);
  m_display->swap();
  m_drew_before = true;
}

void GameBase::resolution_changed() {
  const ScreenMetrics now = m_window->screen();
  if (now.width != m_screen.width || now.height != m_screen.height || now.dpi != m_screen.dpi) {
    // Stored before the host is told, so screen() already returns the new values inside its
    // callback.
    m_screen = now;
    log() << u"Application::ResolutionChanged 2\n";
    if (m_host) m_host->on_resolution_changed();
  }
}

void GameBase::send_pen_up(uint32_t stamp) {
  PenInput pen;
  pen.x = m_last_pen_x;
  pen.y = m_last_pen_y;
  pen.stamp = stamp;
  pen.down = false;
  // PenDown resets both coordinates to kNoPen and PenUp sets them, so capture lost without a PenUp
  // gives a cancelled event at -1000000, -1000000.
  pen.cancelled = m_last_pen_x == kNoPen && m_last_pen_y == kNoPen;
  if (m_host) m_host->on_pen(pen);
}

void GameBase::handle(const Message& m) {
  switch (m.id) {
    case msg::Destroy:
      quit(0);
      break;
    case msg::Activate:
      if (m.wparam != 0) {
        m_inactive = false;
        m_paused = false;
        if (m_host) m_host->on_activate();
      } else {
        m_inactive = true;
        if (m_host) m_host->on_deactivate();
      }
      break;
    case msg::Paint: {
      std::vector<uint16_t> pixels(size_t(m_screen.width) * size_t(m_screen.height), 0);
      // Pixels are 16-bit, so the pitch in bytes is twice the width: 240 pixels give 480.
      FrameBuffer buffer{pixels.data(), m_screen.width, m_screen.height, m_screen.width * 2};
      if (m_host) m_host->draw(buffer);
      m_window->paint(pixels.data(), buffer.pitch, buffer.width, buffer.height);
      break;
    }
    case msg::Close:
      if (m_host && !m_host->on_close()) return;
      m_window->destroy();
      return;
    case msg::SettingChange:
      if (m.wparam == msg::SettingReset || m.wparam == msg::SettingWorkArea ||
          m.wparam == msg::SettingInputPanel)
        resolution_changed();
      break;
    case msg::CopyData:
      if (m.wparam == 0) {
        // The line is kept here and handed on by the posted CommandLine message, so the host does
        // not process it inside the CopyData handling.
        m_command_lines.push_back(m.text == kCommandLineEmpty ? std::u16string() : m.text);
        m_window->post(Message(msg::CommandLine));
      }
      break;
    case msg::CommandLine:
      if (!m_command_lines.empty()) {
        std::u16string line = std::move(m_command_lines.back());
        m_command_lines.pop_back();
        if (m_host) m_host->on_command_line(line);
      }
      break;
    case msg::Help:
      if (m_host) m_host->on_help();
      break;
    case msg::KeyDown:
    case msg::KeyUp: {
      m_paused = false;
      const bool down = m.id == msg::KeyDown;
      KeyInput key;
      key.code = key_code_from_virtual_key(uint32_t(m.wparam));
      key.down = down;
      // False for auto-repeats, where the repeat bit says the key was already down; a key-up
      // always counts as first.
      key.first = !down || (m.lparam & msg::KeyRepeatBit) == 0;
      log() << (down ? u"WM_KEYDOWN = " : u"WM_KEYUP = ") << uint32_t(m.wparam) << u"("
            << KeyName{key.code} << u")" << u" lParam=" << int64_t(m.lparam)
            << u" ticks=" << tick_count() << u"\n";
      if (m_host && !m_host->on_app_key(key)) m_host->on_key(key);
      break;
    }
    case msg::Char: {
      const char16_t c = char16_t(m.wparam);
      log() << u"WM_CHAR=" << std::u16string_view(&c, 1) << u" lParam=" << int64_t(m.lparam)
            << u" ticks=" << tick_count() << u"\n";
      if (c >= 32 && m_host) m_host->on_chars(std::u16string(1, c));
      break;
    }
    case msg::Timer:
      if (!m_inactive && !m_paused && !m_display && m_host) {
        const uint32_t now = tick_count();
        m_host->tick(clamp_dt(now - m_last_tick));
        m_last_tick = now;
        m_window->invalidate();
      }
      break;
    case msg::PenDown: {
      m_last_pen_x = m_last_pen_y = kNoPen;
      m_window->capture_pen();
      m_paused = false;
      PenInput pen{point_x(m.lparam), point_y(m.lparam), m.time, true, false};
      if (m_host) m_host->on_pen(pen);
      break;
    }
    case msg::PenMove: {
      m_paused = false;
      PenInput pen{point_x(m.lparam), point_y(m.lparam), m.time, true, false};
      if (m_host) m_host->on_pen_move(pen);
      break;
    }
    case msg::PenUp:
      m_last_pen_x = point_x(m.lparam);
      m_last_pen_y = point_y(m.lparam);
      // The host gets its pen-up from CaptureChanged, not here, so a normal lift and a lost
      // capture share one path.
      m_window->release_pen();
      break;
    case msg::CaptureChanged:
      m_paused = false;
      send_pen_up(m.time);
      break;
    default:
      break;
  }
}

}  // namespace teldora
