#include "shell/main_window.h"

#include <algorithm>

#include "foundation/active_scheduler.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "foundation/singleton.h"
#include "gfx/bitmap16.h"
#include "platform/clock.h"
#include "platform/text_field.h"
#include "shell/script_driver.h"
#include "shell/single_instance.h"

namespace teldora {

MainWindow* MainWindow::s_instance = nullptr;

namespace {

void log_timed(std::u16string_view text) { log() << tick_count() << text; }

std::u16string without_cr(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (c != u'\r') out += c;
  return out;
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Window> window, const std::u16string& name)
    : m_window(std::move(window)), m_class_name(window_class_name(name)), m_title(name) {
  claim_singleton(s_instance, this);
  m_scheduler = std::make_unique<ActiveScheduler>(*m_window);
  reg_read_dword(kMakerKey, u"SIPPreference", m_sip_preference);
  log_timed(u" GameBase 0\n");
  log_timed(u" GameBase 1\n");
  log_timed(u" GameBase 2\n");
  log_timed(u" GameBase 3\n");
  m_device_screen = device_screen();
  log_timed(u" GameBase 4\n");
  m_created = m_window->create(m_class_name, m_title);
  if (m_created) window_layout();
  log_timed(u" GameBase 5\n");
  release_single_instance();
  if (m_created) m_window->set_timer(kFrameTimer, kFramePeriodMs);
  m_last_tick = tick_count();
}

MainWindow::~MainWindow() {
  m_window->kill_timer(kFrameTimer);
  m_window->destroy_text_field();
  m_command_lines.clear();
  m_paint_bitmap.reset();
  m_display.reset();
  m_scheduler.reset();
  m_window.reset();
  release_single_instance();
  s_instance = nullptr;
}

void MainWindow::set_message_hook(MessageHook* hook) {
  m_hook = hook;
  if (m_hook) m_hook->hook_window(*m_window);
}

ScreenInfo MainWindow::device_screen() const {
  const ScreenMetrics s = m_window->screen();
  ScreenInfo info;
  info.width = info.client_width = s.width;
  info.height = info.client_height = s.height;
  info.dpi = s.dpi;
  info.orientation = s.width > s.height ? 1 : 0;
  return info;
}

ScreenInfo MainWindow::client_area() const {
  ScreenInfo r = m_device_screen;
  if (!m_windowed && !m_native_edit) {
    r.width = r.client_width = m_display_params.width;
    r.height = r.client_height = m_display_params.height;
    r.left = r.top = 0;
    r.orientation = m_display_params.orientation;
    return r;
  }
  // There is no menu bar, task bar or input panel whose room could be taken
  // here; the formula stays so that one can be added.
  const int bottom = m_menu_bar_height;
  r.left = 0;
  r.top = m_task_bar_shown ? m_menu_bar_height : 0;
  r.client_width = r.width - r.left;
  r.client_height = r.height - bottom - r.top;
  return r;
}

void MainWindow::window_layout() {
  const ScreenInfo r = client_area();
  if (m_windowed || m_native_edit) {
    m_window->move(r.left, r.top, r.client_width, r.client_height);
  } else {
    m_window->move(0, 0, r.width, r.height);
  }
}

void MainWindow::resolution_changed() {
  const ScreenInfo now = device_screen();
  if (!(now == m_device_screen)) {
    m_device_screen = now;
    log() << u"Application::ResolutionChanged 2\n";
    if (m_host) m_host->on_resolution_changed();
  }
  window_layout();
}

void MainWindow::create_display() {
  m_display = ScreenDisplay::create(*m_window, m_display_params);
}

void MainWindow::set_key_capture(bool on) {
  // Taking over the hardware keys is nothing on this host.
  m_key_capture = on;
}

void MainWindow::set_windowed(bool task_bar_shown) {
  if (m_windowed && m_task_bar_shown == task_bar_shown) return;
  m_windowed = true;
  m_task_bar_shown = task_bar_shown;
  if (m_native_edit) return;
  if (m_host) m_host->redraw_all();
  m_display.reset();
  m_window->set_timer(kFrameTimer, kFramePeriodMs);
  window_layout();
}

void MainWindow::set_fullscreen(int orientation) {
  if (orientation == m_display_params.orientation && !m_windowed && m_display) return;
  m_display_params.orientation = orientation;
  m_windowed = false;
  m_display.reset();
  if (m_native_edit) return;
  if (m_host) m_host->redraw_all();
  create_display();
  if (m_host) m_host->on_display_created();
  m_window->kill_timer(kFrameTimer);
  window_layout();
}

void MainWindow::put_text_into_field() {
  TextField* field = m_window->text_field();
  if (!field || !m_native_edit) return;
  field->set_text(m_native_edit->edit_text());
}

void MainWindow::set_native_edit(NativeEditClient* element, bool create) {
  NativeEditClient* previous = m_native_edit;
  m_native_edit = element;
  if (previous && !element) {
    // Text entry ends.
    m_window->destroy_text_field();
    if (!m_windowed) {
      create_display();
      if (m_host) m_host->on_display_created();
      m_window->kill_timer(kFrameTimer);
    }
    window_layout();
    // No input panel state can be read here: it counts as hidden.
    m_sip_preference = 0;
    reg_write_dword(kMakerKey, u"SIPPreference", m_sip_preference);
    if (m_host) m_host->redraw_all();
    return;
  }
  if (!previous && element) {
    // Text entry starts: frames now come from the window timer.
    m_display.reset();
    m_window->set_timer(kFrameTimer, kFramePeriodMs);
    window_layout();
    if (create) {
      m_window->create_text_field(element->edit_multiline());
      const EditPlace p = element->edit_place();
      m_window->text_field()->set_rect(FieldRect{p.x, p.y, p.width, p.height});
      put_text_into_field();
    }
  }
  if (!element) return;
  if (m_host) m_host->redraw_all();
  TextField* field = m_window->text_field();
  if (!field) return;
  const EditPlace p = element->edit_place();
  const FieldRect place{p.x, p.y, p.width, p.height};
  if (!(field->rect() == place)) field->set_rect(place);
  if (without_cr(field->text()) != without_cr(element->edit_text())) put_text_into_field();
  if (element != previous) {
    field->set_colors(element->edit_text_color(), element->edit_background());
    field->set_font(element->edit_font());
    field->caret_to_end();
  }
}

void MainWindow::minimize() { m_window->minimize(); }

void MainWindow::bring_to_front() { m_window->bring_to_front(); }

void MainWindow::quit(int exit_code) { m_window->post(Message(msg::Quit, uint64_t(exit_code))); }

double MainWindow::clamp_dt(uint32_t elapsed_ms) {
  return std::clamp(elapsed_ms * 0.001, 0.001, 0.1);
}

int MainWindow::message_loop() {
  Message m;
  for (;;) {
    if (m_script) m_script->step();
    if (m_inactive || m_paused || !m_display) {
      // A script must go on while no frames run, so it never waits long.
      if (m_script) {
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

void MainWindow::frame() {
  const uint32_t now = tick_count();
  const double dt = clamp_dt(now - m_last_tick);
  m_last_tick = now;
  if (!m_host) return;
  m_host->tick(dt);
  if (!m_display || !m_host->needs_redraw(true)) return;
  if (!m_display->begin_scene()) return;
  Bitmap16* buffer = m_display->back_buffer();
  // The kit follows the screen's size; the client area follows the kit.
  m_display_params.width = buffer->width();
  m_display_params.height = buffer->height();
  RenderSurface surface = RenderSurface::view(*buffer);
  m_host->draw(surface);
  m_display->swap();
}

void MainWindow::send_pen_up(uint32_t stamp) {
  PenInput pen;
  pen.x = m_last_pen_x;
  pen.y = m_last_pen_y;
  pen.stamp = stamp;
  pen.down = false;
  pen.cancelled = m_last_pen_x == kNoPen && m_last_pen_y == kNoPen;
  if (m_host) m_host->on_pen(pen);
}

void MainWindow::handle(const Message& m) {
  // The scheduler's wake-ups and timer belong to it alone.
  if (m_scheduler && m_scheduler->handle_message(m)) return;
  switch (m.id) {
    case msg::Destroy:
      quit(0);
      break;
    case msg::Activate:
      if (m.wparam != 0) {
        window_layout();
        m_inactive = false;
        m_paused = false;
        if (m_host) m_host->on_activate();
      } else {
        m_inactive = true;
        if (m_host) m_host->on_deactivate();
      }
      break;
    case msg::Paint: {
      const ScreenInfo r = client_area();
      const int w = std::max(1, r.client_width), h = std::max(1, r.client_height);
      if (!m_paint_bitmap || m_paint_bitmap->width() != w || m_paint_bitmap->height() != h)
        m_paint_bitmap = create_bitmap(w, h);
      if (!m_paint_bitmap) break;
      RenderSurface surface = RenderSurface::view(*m_paint_bitmap);
      if (m_host) m_host->draw(surface);
      m_window->paint(m_paint_bitmap->pixels(), m_paint_bitmap->pitch(), w, h);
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
      key.first = !down || (m.lparam & msg::KeyRepeatBit) == 0;
      log() << (down ? u"WM_KEYDOWN = " : u"WM_KEYUP = ") << uint32_t(m.wparam) << u"("
            << KeyName{key.code} << u")" << u" lParam=" << int64_t(m.lparam)
            << u" ticks=" << tick_count() << u"\n";
      if (m_host && !m_host->on_app_key(key)) m_host->on_key(key);
      break;
    }
    case msg::HotKey: {
      m_paused = false;
      KeyInput key;
      key.code = key_code_from_virtual_key(uint32_t((m.lparam >> 16) & 0xFFFF));
      key.down = (m.lparam & 0x1000) == 0;
      key.first = true;
      log() << u"WM_HOTKEY = " << int64_t(m.wparam) << u"(" << KeyName{key.code} << u")"
            << u" lParam=" << int64_t(m.lparam) << u" ticks=" << tick_count() << u"\n";
      if (m_host) m_host->on_key(key);
      break;
    }
    case msg::Char: {
      const char16_t c = char16_t(m.wparam);
      log() << u"WM_CHAR=" << std::u16string_view(&c, 1) << u" lParam=" << int64_t(m.lparam)
            << u" ticks=" << tick_count() << u"\n";
      if (c >= 32 && m_host) m_host->on_chars(std::u16string(1, c));
      break;
    }
    case msg::Command:
      if ((m.wparam >> 16) == TextField::kTextChanged && m_native_edit) {
        if (TextField* field = m_window->text_field())
          m_native_edit->set_own_text(without_cr(field->text()));
      }
      break;
    case msg::Timer:
      if (m.wparam == kFrameTimer && !m_inactive && !m_paused && !m_display && m_host) {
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
      m_window->release_pen();
      break;
    case msg::CaptureChanged:
      m_paused = false;
      send_pen_up(m.time);
      break;
    default:
      break;
  }
  if (m_hook) m_hook->on_window_message(m);
}

}  // namespace teldora
