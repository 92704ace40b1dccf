#include "platform/window_common.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace teldora {

std::vector<uint16_t> WindowCommon::last_frame(int& width, int& height) const {
  std::lock_guard<std::mutex> guard(m_frame_lock);
  width = m_frame_width;
  height = m_frame_height;
  return m_frame;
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
