/*
 * Runs a full-screen frame cycle over the window's display kit: begin_scene wraps the granted
 * pixels in a Bitmap16, and swap drops that wrapper and presents. A set m_buffer marks the scene
 * as open, so a second begin_scene fails and a swap outside a scene does nothing.
 */
#include "gfx/screen_display.h"

#include "platform/window.h"

namespace teldora {

std::unique_ptr<ScreenDisplay> ScreenDisplay::create(Window& window, DisplayParams& params) {
  std::unique_ptr<Display> display = window.create_display();
  if (!display) return nullptr;
  const ScreenMetrics screen = window.screen();
  params.width = screen.width;
  params.height = screen.height;
  params.orientation = query_orientation(screen);
  if (params.swap_effect == 0) params.swap_effect = 1;
  return std::make_unique<ScreenDisplay>(std::move(display), params);
}

ScreenDisplay::ScreenDisplay(std::unique_ptr<Display> display, const DisplayParams& params)
    : m_display(std::move(display)), m_params(params) {}

ScreenDisplay::~ScreenDisplay() {
  // A scene left open is handed back so that the kit is not left locked.
  if (m_buffer) swap();
}

uint32_t ScreenDisplay::refresh_period_us() const {
  return m_display ? m_display->refresh_period_us() : 16667;
}

bool ScreenDisplay::begin_scene() {
  if (m_buffer || !m_display) return false;
  FrameBuffer frame;
  if (!m_display->begin_scene(frame)) return false;
  // The pitch counts bytes, two per pixel: a frame 1080 wide needs at least 2160.
  const bool sane = frame.pixels && frame.width > 0 && frame.height > 0 &&
                    frame.width <= Bitmap16::kMaxSide && frame.height <= Bitmap16::kMaxSide &&
                    frame.pitch >= 2 * frame.width && frame.pitch % 2 == 0;
  if (!sane) {
    // The kit has already granted this frame, so it is returned directly; our own swap would do
    // nothing while m_buffer is null.
    m_display->swap();
    return false;
  }
  m_buffer = std::make_unique<Bitmap16>(frame.pixels, frame.width, frame.height, frame.pitch);
  return true;
}

void ScreenDisplay::swap(int /*flags*/) {
  if (!m_buffer) return;
  m_buffer.reset();
  m_display->swap();
}

int32_t query_orientation(const ScreenMetrics& screen) {
  return screen.width > screen.height ? 1 : 0;
}

}  // namespace teldora
