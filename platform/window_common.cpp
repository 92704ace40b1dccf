/*
 * Holds the window behaviour that does not depend on a backend, and turns the host's UTF-8 input
 * into messages. State changes end as messages in the shared queue, while the backend's hooks do
 * the visible part. Shown frames are copied under a lock, so that a reader gets pixels and size of
 * the same frame.
 */
#include "platform/window_common.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/utf.h"

namespace teldora {

namespace {

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

msg::Composition composition_from_host(std::string_view utf8, int cursor_code_points) {
  msg::Composition c;
  c.text = from_utf8(utf8);
  size_t units = 0;
  // Steps over whole characters: for "a", U+1F480, "b" and a cursor of 2, units goes 1, then 3. A
  // negative cursor stays at 0, and one past the end stops at the text's length.
  for (int n = 0; n < cursor_code_points && units < c.text.size(); ++n)
    units += is_high_surrogate(c.text[units]) && units + 1 < c.text.size() ? 2 : 1;
  c.cursor = units;
  return c;
}

std::vector<msg::Char> chars_from_host(std::string_view utf8) {
  const std::u16string text = from_utf8(utf8);
  std::vector<msg::Char> out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = is_high_surrogate(text[i]) && i + 1 < text.size() ? 2 : 1;
    out.push_back(msg::Char{text.substr(i, n)});
    i += n;
  }
  return out;
}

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
  // A second call does nothing, so one window posts one Destroy.
  if (!m_exists) return;
  m_exists = false;
  stop_listening();
  hide_window();
  post(Message(msg::Destroy{}));
}

void WindowCommon::capture_pen() {
  m_captured = true;
  set_host_capture(true);
}

void WindowCommon::release_pen() {
  // Without this check, a release with no capture held would post a CaptureLost.
  if (!m_captured) return;
  capture_lost();
}

void WindowCommon::capture_lost() {
  m_captured = false;
  set_host_capture(false);
  post(Message(msg::CaptureLost{}));
}

void WindowCommon::invalidate() {
  // Requests made before the next painted() share one Paint message.
  if (!m_paint_pending) {
    m_paint_pending = true;
    post(Message(msg::Paint{}));
  }
}

void WindowCommon::listen(const std::u16string& class_name) {
  // The callback holds this object, so the server must be stopped before the window goes away.
  m_server = start_instance_server(class_name, [this](uint32_t tag, std::u16string data) {
    // Tag 0 is a command line; no other hand-over is known.
    if (tag == 0) m_queue.post(Message(msg::CommandLine{std::move(data)}));
  });
}

void WindowCommon::keep_frame(const uint16_t* pixels, int pitch, int width, int height) {
  std::lock_guard<std::mutex> guard(m_frame_lock);
  // The copy drops any padding at the row ends: rows are pitch bytes apart in the source, but
  // width pixels apart here.
  m_frame.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(m_frame.data() + size_t(y) * width,
                reinterpret_cast<const char*>(pixels) + size_t(y) * pitch, size_t(width) * 2);
  m_frame_width = width;
  m_frame_height = height;
}

ScreenMetrics screen_from_environment(ScreenMetrics fallback) {
  const char* text = std::getenv("TELDORA_SCREEN");
  if (!text || !*text) return fallback;
  int w = 0, h = 0, dpi = 96;
  char tail = 0;
  // The dpi may be left out: "480x640" reads two fields and keeps 96. The last field catches a
  // character after the dpi, so "480x640@96x" reads four and is refused.
  const int n = std::sscanf(text, "%dx%d@%d%c", &w, &h, &dpi, &tail);
  if ((n != 2 && n != 3) || w < 16 || h < 16 || w > 8192 || h > 8192 || dpi < 24 || dpi > 1200)
    return fallback;
  return ScreenMetrics{w, h, dpi};
}

}  // namespace teldora
