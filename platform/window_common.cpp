#include "platform/window_common.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"

namespace teldora {

std::vector<uint16_t> WindowCommon::last_frame(int& width, int& height) const {
  std::lock_guard<std::mutex> guard(m_frame_lock);
  width = m_frame_width;
  height = m_frame_height;
  return m_frame;
}

bool WindowCommon::create(const std::u16string& class_name, const std::u16string& title) {
  show_window(title);
  listen(class_name);
  m_exists = true;
  return true;
}

void WindowCommon::destroy() {
  if (!m_exists) return;
  m_exists = false;
  stop_listening();
  hide_window();
  post(Message(msg::Destroy));
}

void WindowCommon::capture_pen() {
  m_captured = true;
  set_host_capture(true);
}

void WindowCommon::release_pen() {
  if (!m_captured) return;
  capture_lost();
}

void WindowCommon::capture_lost() {
  m_captured = false;
  set_host_capture(false);
  post(Message(msg::CaptureChanged));
}

void WindowCommon::invalidate() {
  if (!m_paint_pending) {
    m_paint_pending = true;
    post(Message(msg::Paint));
  }
}

void WindowCommon::listen(const std::u16string& class_name) {
  m_server = start_instance_server(class_name, [this](uint32_t tag, std::u16string data) {
    Message m;
    m.id = msg::CopyData;
    m.wparam = tag;
    m.text = std::move(data);
    m_queue.post(std::move(m));
  });
}

void WindowCommon::keep_frame(const uint16_t* pixels, int pitch, int width, int height) {
  std::lock_guard<std::mutex> guard(m_frame_lock);
  m_frame.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(m_frame.data() + size_t(y) * width,
                reinterpret_cast<const char*>(pixels) + size_t(y) * pitch, size_t(width) * 2);
  m_frame_width = width;
  m_frame_height = height;
}

FontRasterizer& WindowCommon::rasterizer() {
  if (!m_rasterizer) m_rasterizer = make_freetype_rasterizer();
  if (!m_rasterizer) m_rasterizer = make_headless_rasterizer();
  return *m_rasterizer;
}

TextField& WindowCommon::create_text_field(bool multiline) {
  m_field = std::make_unique<TextField>(multiline, [this] {
    m_queue.post(Message(msg::Command,
                         (uint64_t(TextField::kTextChanged) << 16) | TextField::kFieldId));
  });
  m_field->set_rasterizer(&rasterizer());
  m_field_pen = false;
  return *m_field;
}

void WindowCommon::destroy_text_field() {
  m_field.reset();
  m_field_pen = false;
}

void WindowCommon::paint(const uint16_t* pixels, int pitch, int width, int height) {
  if (!m_field) {
    present(pixels, pitch, width, height);
    return;
  }
  m_compose.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(m_compose.data() + size_t(y) * width,
                reinterpret_cast<const char*>(pixels) + size_t(y) * pitch, size_t(width) * 2);
  m_field->draw(m_compose.data(), width * 2, width, height, caret_visible());
  present(m_compose.data(), width * 2, width, height);
}

bool WindowCommon::route_to_field(const Message& m) {
  switch (m.id) {
    case msg::KeyDown:
    case msg::KeyUp:
      if (m.wparam == 16) m_shift = m.id == msg::KeyDown;
      if (m.wparam == 17) m_ctrl = m.id == msg::KeyDown;
      if (!m_field || m.wparam == 16 || m.wparam == 17) return false;
      if (m.id == msg::KeyUp) return false;
      {
        const bool used = m_field->key_down(uint32_t(m.wparam), m_shift, m_ctrl);
        if (used) field_changed_place();
        return used;
      }
    case msg::Char:
      if (!m_field) return false;
      if (m_ctrl || m.wparam < 32) return true;  // control characters are the keys' business
      m_field->insert(std::u16string(1, char16_t(m.wparam)));
      field_changed_place();
      return true;
    case msg::PenDown:
      if (!m_field || !m_field->rect().contains(point_x(m.lparam), point_y(m.lparam))) return false;
      m_field_pen = true;
      m_field->pen_down(point_x(m.lparam), point_y(m.lparam));
      return true;
    case msg::PenMove:
      if (!m_field || !m_field_pen) return false;
      m_field->pen_move(point_x(m.lparam), point_y(m.lparam));
      return true;
    case msg::PenUp:
      if (!m_field_pen) return false;
      m_field_pen = false;
      if (m_field) field_changed_place();
      return true;
    default:
      return false;
  }
}

bool WindowCommon::take(Message& out) {
  while (m_queue.take(out))
    if (!route_to_field(out)) return true;
  return false;
}

bool WindowCommon::take_waiting(Message& out, uint32_t ms) {
  const uint32_t start = tick_count();
  for (;;) {
    const uint32_t waited = tick_count() - start;
    if (!m_queue.wait_for(out, waited >= ms ? 0 : ms - waited)) return false;
    if (!route_to_field(out)) return true;
  }
}

ScreenMetrics screen_from_environment(ScreenMetrics fallback) {
  const char* text = std::getenv("TELDORA_SCREEN");
  if (!text || !*text) return fallback;
  int w = 0, h = 0, dpi = 96;
  char tail = 0;
  const int n = std::sscanf(text, "%dx%d@%d%c", &w, &h, &dpi, &tail);
  if ((n != 2 && n != 3) || w < 16 || h < 16 || w > 8192 || h > 8192 || dpi < 24 || dpi > 1200)
    return fallback;
  return ScreenMetrics{w, h, dpi};
}

}  // namespace teldora
