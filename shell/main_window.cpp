#include "shell/main_window.h"

#include <algorithm>
#include <utility>

#include "foundation/active_scheduler.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "foundation/singleton.h"
#include "gfx/bitmap16.h"
#include "platform/clock.h"
#include "shell/script_driver.h"
#include "shell/single_instance.h"
#include "ui/text_field.h"

namespace teldora {

MainWindow* MainWindow::s_instance = nullptr;

namespace {

void log_timed(std::u16string_view text) { log() << tick_count() << text; }

// The window system's virtual keys that text entry looks at itself.
constexpr uint32_t kVirtualShift = 16;
constexpr uint32_t kVirtualCtrl = 17;
constexpr uint32_t kVirtualEscape = 27;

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
  destroy_field();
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
  if (!m_field || !m_native_edit) return;
  m_field->set_text(m_native_edit->edit_text());
}

void MainWindow::make_field(const NativeEditClient& element) {
  const TextField::LineMode mode =
      element.edit_multiline() ? TextField::LineMode::Wrapping : TextField::LineMode::Single;
  m_field = std::make_unique<TextField>(mode, [this] {
    m_window->post(Message(msg::TextChange{m_field->text()}));
  });
  m_field->read_clipboard = [this] { return m_window->clipboard_text(); };
  m_field->write_clipboard = [this](const std::u16string& text) {
    m_window->set_clipboard_text(text);
  };
  m_field_pen = false;
  m_field->set_place(element.edit_place());
  m_field->set_colors(element.edit_text_color(), element.edit_background());
  m_field->set_font(element.edit_font());
  m_field->set_text(element.edit_text());
  m_window->start_text_input();
  field_changed_place();
}

void MainWindow::destroy_field() {
  if (!m_field) return;
  m_field.reset();
  m_field_pen = false;
  m_window->stop_text_input();
}

void MainWindow::field_changed_place() {
  if (!m_field) return;
  const EditPlace c = m_field->caret_rect();
  m_window->set_text_input_rect(c.x, c.y, c.width, c.height);
}

bool MainWindow::caret_on() const {
  return !m_window->caret_blinks() || (tick_count() / 500) % 2 == 0;
}

void MainWindow::set_native_edit(NativeEditClient* element, bool create) {
  NativeEditClient* previous = m_native_edit;
  m_native_edit = element;
  if (previous && !element) {
    // Text entry ends.
    destroy_field();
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
    if (create) make_field(*element);
  }
  if (!element) return;
  if (m_host) m_host->redraw_all();
  if (!m_field) return;
  const TextField::LineMode mode =
      element->edit_multiline() ? TextField::LineMode::Wrapping : TextField::LineMode::Single;
  if (m_field->line_mode() != mode) {
    // A box that wraps needs a field that wraps, and the other way round.
    make_field(*element);
    return;
  }
  if (!(m_field->place() == element->edit_place())) m_field->set_place(element->edit_place());
  if (without_cr(m_field->text()) != without_cr(element->edit_text())) put_text_into_field();
  if (element != previous) {
    m_field->set_colors(element->edit_text_color(), element->edit_background());
    m_field->set_font(element->edit_font());
    m_field->caret_to_end();
  }
  field_changed_place();
}

void MainWindow::minimize() { m_window->minimize(); }

void MainWindow::bring_to_front() { m_window->bring_to_front(); }

void MainWindow::quit(int exit_code) { m_window->post(Message(msg::Quit{exit_code})); }

double MainWindow::clamp_dt(uint32_t elapsed_ms) {
  return std::clamp(elapsed_ms * 0.001, 0.001, 0.1);
}

int MainWindow::message_loop() {
  Message m;
  // A loop starts with a frame, whenever the last one ran, before its first
  // look at the queue: that look costs a trip to the display server, and
  // what waits there (the new window's paint and activation) is drawn by the
  // next frame all the same.
  m_next_frame_us = 0;
  bool looked = false;
  for (;;) {
    ++m_loop_turns;
    if (m_script) m_script->step();
    if (m_inactive || m_paused || !m_display) {
      // A script must go on while no frames run, so it never waits long.
      if (m_script) {
        if (!m_window->wait_for(m, 10)) continue;
      } else {
        m_window->wait(m);
      }
    } else if (!std::exchange(looked, true) || !m_window->peek(m)) {
      const uint64_t now = tick_count_us();
      if (now >= m_next_frame_us) {
        run_paced_frame(now);
        continue;
      }
      // Until the next frame is due, asleep in the queue: a message or a
      // timer ends the wait early.
      uint64_t wait_ms = (m_next_frame_us - now + 999) / 1000;
      if (m_script) wait_ms = std::min<uint64_t>(wait_ms, 10);
      if (!m_window->wait_for(m, uint32_t(wait_ms))) continue;
    }
    if (const msg::Quit* q = m.as<msg::Quit>()) return q->exit_code;
    handle(m);
    // What the message changed is drawn at the next refresh, not later.
    m_next_frame_us = std::min(m_next_frame_us, m_frame_started_us + refresh_period_us());
  }
}

uint32_t MainWindow::refresh_period_us() const {
  return m_display ? m_display->refresh_period_us() : 16667;
}

void MainWindow::run_paced_frame(uint64_t now) {
  m_frame_started_us = now;
  frame();
  ++m_frames_run;
  // Something that moves wants the next refresh; at rest only a message or
  // a timer wakes the loop, or the once-a-second look.
  const bool moving = m_host && m_host->animating();
  m_next_frame_us = now + (moving ? refresh_period_us() : uint64_t(kRestWakeMs) * 1000);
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
  if (!m_first_frame_shown) {
    m_first_frame_shown = true;
    log_timed(u" start: first frame\n");
  }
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
  track_modifiers(m);
  if (!route_to_field(m)) dispatch(m);
  if (m_hook) m_hook->on_window_message(m);
}

void MainWindow::track_modifiers(const Message& m) {
  if (const msg::KeyDown* k = m.as<msg::KeyDown>()) {
    if (k->key == kVirtualShift) m_shift = true;
    if (k->key == kVirtualCtrl) m_ctrl = true;
  } else if (const msg::KeyUp* k = m.as<msg::KeyUp>()) {
    if (k->key == kVirtualShift) m_shift = false;
    if (k->key == kVirtualCtrl) m_ctrl = false;
  }
}

bool MainWindow::route_to_field(const Message& m) {
  if (!m_field) return false;
  switch (m.kind()) {
    case MessageKind::KeyDown: {
      const uint32_t vk = m.get<msg::KeyDown>().key;
      // The modifiers and Escape (which reaches the screens as Backspace)
      // are no editing keys.
      if (vk == kVirtualShift || vk == kVirtualCtrl || vk == kVirtualEscape) return false;
      const bool used = m_field->key_down(key_code_from_virtual_key(vk), {m_shift, m_ctrl});
      if (used) field_changed_place();
      return used;
    }
    case MessageKind::Char: {
      const std::u16string& text = m.get<msg::Char>().text;
      // Control characters are the keys' business.
      if (m_ctrl || text.empty() || text[0] < 32) return true;
      m_field->insert(text);
      field_changed_place();
      return true;
    }
    case MessageKind::Composition: {
      const msg::Composition& c = m.get<msg::Composition>();
      m_field->set_composition(c.text, c.cursor);
      field_changed_place();
      return true;
    }
    case MessageKind::PenDown: {
      const msg::PenDown& p = m.get<msg::PenDown>();
      if (!m_field->place().contains(p.x, p.y)) return false;
      m_field_pen = true;
      m_field->pen_down(p.x, p.y);
      return true;
    }
    case MessageKind::PenMove:
      if (!m_field_pen) return false;
      m_field->pen_move(m.get<msg::PenMove>().x, m.get<msg::PenMove>().y);
      return true;
    case MessageKind::PenUp:
      if (!m_field_pen) return false;
      m_field_pen = false;
      field_changed_place();
      return true;
    default:
      return false;
  }
}

void MainWindow::dispatch(const Message& m) {
  switch (m.kind()) {
    case MessageKind::Destroy: on_destroy(); break;
    case MessageKind::Activate: on_activate(m.get<msg::Activate>()); break;
    case MessageKind::Paint: on_paint(); break;
    case MessageKind::Close: on_close(); break;
    case MessageKind::SettingChange: on_setting_change(m.get<msg::SettingChange>()); break;
    case MessageKind::CommandLine: on_command_line(m.get<msg::CommandLine>()); break;
    case MessageKind::CommandLineDue: on_command_line_due(); break;
    case MessageKind::Help: on_help(); break;
    case MessageKind::KeyDown: {
      const msg::KeyDown& k = m.get<msg::KeyDown>();
      on_key(k.key, true, k.repeat, k.scan_code);
      break;
    }
    case MessageKind::KeyUp: {
      const msg::KeyUp& k = m.get<msg::KeyUp>();
      on_key(k.key, false, false, k.scan_code);
      break;
    }
    case MessageKind::HotKey: on_hot_key(m.get<msg::HotKey>()); break;
    case MessageKind::Char: on_char(m.get<msg::Char>()); break;
    case MessageKind::TextChange: on_text_change(m.get<msg::TextChange>()); break;
    case MessageKind::Timer: on_timer(m.get<msg::Timer>()); break;
    case MessageKind::PenDown: on_pen_down(m.get<msg::PenDown>(), m.time); break;
    case MessageKind::PenMove: on_pen_move(m.get<msg::PenMove>(), m.time); break;
    case MessageKind::PenUp: on_pen_up(m.get<msg::PenUp>()); break;
    case MessageKind::CaptureLost: on_capture_lost(m.time); break;
    // The loop ends on Quit; the composition is the field's; the scheduler
    // and the store (the message hook) take their own.
    case MessageKind::Quit:
    case MessageKind::Composition:
    case MessageKind::SchedulerWake:
    case MessageKind::StoreChange:
      break;
  }
}

void MainWindow::on_destroy() { quit(0); }

void MainWindow::on_activate(const msg::Activate& m) {
  if (m.active) {
    window_layout();
    m_inactive = false;
    m_paused = false;
    if (m_host) m_host->on_activate();
  } else {
    m_inactive = true;
    if (m_host) m_host->on_deactivate();
  }
}

void MainWindow::on_paint() {
  if (m_display) {
    // Full screen: the display shows each frame whole, so a picture drawn
    // through the window would be covered by the next frame at once. That
    // frame draws everything instead, and its presentation ends the paint.
    if (m_host) m_host->redraw_all();
    return;
  }
  const ScreenInfo r = client_area();
  const int w = std::max(1, r.client_width), h = std::max(1, r.client_height);
  if (!m_paint_bitmap || m_paint_bitmap->width() != w || m_paint_bitmap->height() != h)
    m_paint_bitmap = create_bitmap(w, h);
  if (!m_paint_bitmap) return;
  RenderSurface surface = RenderSurface::view(*m_paint_bitmap);
  if (m_host) m_host->draw(surface);
  // The text field lies over the frame.
  if (m_field) m_field->draw(surface, caret_on());
  m_window->paint(m_paint_bitmap->pixels(), m_paint_bitmap->pitch(), w, h);
}

void MainWindow::on_close() {
  if (m_host && !m_host->on_close()) return;
  m_window->destroy();
}

void MainWindow::on_setting_change(const msg::SettingChange& m) {
  if (m.reason != msg::SettingReason::Other) resolution_changed();
}

void MainWindow::on_command_line(const msg::CommandLine& m) {
  m_command_lines.push_back(m.text == kCommandLineEmpty ? std::u16string() : m.text);
  m_window->post(Message(msg::CommandLineDue{}));
}

void MainWindow::on_command_line_due() {
  if (m_command_lines.empty()) return;
  std::u16string line = std::move(m_command_lines.back());
  m_command_lines.pop_back();
  if (m_host) m_host->on_command_line(line);
}

void MainWindow::on_help() {
  if (m_host) m_host->on_help();
}

void MainWindow::on_key(uint32_t virtual_key, bool down, bool repeat, uint32_t scan_code) {
  m_paused = false;
  KeyInput key;
  key.code = key_code_from_virtual_key(virtual_key);
  key.down = down;
  key.first = !down || !repeat;
  // The key data as the log has always shown it: repeat count 1, the scan
  // code, bit 30 for a key that was down before, bit 31 for a release.
  int64_t data = 1 | (int64_t(scan_code & 0xFF) << 16);
  if (!down || repeat) data |= int64_t(1) << 30;
  if (!down) data |= int64_t(1) << 31;
  log() << (down ? u"WM_KEYDOWN = " : u"WM_KEYUP = ") << virtual_key << u"(" << KeyName{key.code}
        << u")" << u" lParam=" << data << u" ticks=" << tick_count() << u"\n";
  if (m_host && !m_host->on_app_key(key)) m_host->on_key(key);
}

void MainWindow::on_hot_key(const msg::HotKey& m) {
  m_paused = false;
  KeyInput key;
  key.code = key_code_from_virtual_key(m.key);
  key.down = !m.released;
  key.first = true;
  // The key data: the virtual key in the upper half, 0x1000 for a release.
  const int64_t data = (int64_t(m.key & 0xFFFF) << 16) | (m.released ? 0x1000 : 0);
  log() << u"WM_HOTKEY = " << int64_t(m.id) << u"(" << KeyName{key.code} << u")" << u" lParam="
        << data << u" ticks=" << tick_count() << u"\n";
  if (m_host) m_host->on_key(key);
}

void MainWindow::on_char(const msg::Char& m) {
  log() << u"WM_CHAR=" << std::u16string_view(m.text) << u" lParam=" << int64_t(1)
        << u" ticks=" << tick_count() << u"\n";
  if (!m.text.empty() && m.text[0] >= 32 && m_host) m_host->on_chars(m.text);
}

void MainWindow::on_text_change(const msg::TextChange& m) {
  if (!m_native_edit || !m_field) return;
  // A notice whose text the field no longer holds has a newer one behind it.
  if (m.text != m_field->text()) return;
  m_native_edit->set_own_text(without_cr(m.text));
}

void MainWindow::on_timer(const msg::Timer& m) {
  if (m.id != kFrameTimer || m_inactive || m_paused || m_display || !m_host) return;
  const uint32_t now = tick_count();
  m_host->tick(clamp_dt(now - m_last_tick));
  m_last_tick = now;
  m_window->invalidate();
}

void MainWindow::on_pen_down(const msg::PenDown& m, uint32_t time) {
  m_last_pen_x = m_last_pen_y = kNoPen;
  m_window->capture_pen();
  m_paused = false;
  PenInput pen{m.x, m.y, time, true, false};
  if (m_host) m_host->on_pen(pen);
}

void MainWindow::on_pen_move(const msg::PenMove& m, uint32_t time) {
  m_paused = false;
  PenInput pen{m.x, m.y, time, true, false};
  if (m_host) m_host->on_pen_move(pen);
}

void MainWindow::on_pen_up(const msg::PenUp& m) {
  m_last_pen_x = m.x;
  m_last_pen_y = m.y;
  m_window->release_pen();
}

void MainWindow::on_capture_lost(uint32_t time) {
  m_paused = false;
  send_pen_up(time);
}

}  // namespace teldora
