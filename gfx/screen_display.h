#pragma once
// Frames to the screen through the window's display kit: each frame,
// begin_scene grants the back buffer, the whole screen is drawn into it
// (through RenderSurface::view of back_buffer), and swap presents it. The
// buffer's content is not kept from one frame to the next.

#include <cstdint>
#include <memory>

#include "gfx/bitmap16.h"

namespace teldora {

class Display;
class Window;
struct ScreenMetrics;

struct DisplayParams {
  int32_t width = 0;        // out: the width of the buffers handed out
  int32_t height = 0;       // out: their height
  int32_t orientation = 0;  // in: wanted (0 to 3); out: in effect
  int32_t swap_effect = 1;  // 1: discard; 0 is taken as 1
};

class ScreenDisplay {
 public:
  // The display of window, or null when it has none (the caller then draws
  // nothing full-screen until a later creation succeeds). params gets the
  // buffer size, which is the screen size.
  static std::unique_ptr<ScreenDisplay> create(Window& window, DisplayParams& params);

  ScreenDisplay(std::unique_ptr<Display> display, const DisplayParams& params);
  ~ScreenDisplay();
  ScreenDisplay(const ScreenDisplay&) = delete;
  ScreenDisplay& operator=(const ScreenDisplay&) = delete;

  // True when a buffer is available for this frame; false: skip the frame.
  // A buffer the kit hands out with impossible fields is refused.
  bool begin_scene();
  // The frame's buffer, valid until swap; null outside a scene.
  Bitmap16* back_buffer() { return m_buffer.get(); }
  // Presents the buffer and gives it back; flags are 0.
  void swap(int flags = 0);

  const DisplayParams& params() const { return m_params; }
  // The screen's refresh period in microseconds (Display::refresh_period_us).
  uint32_t refresh_period_us() const;

 private:
  std::unique_ptr<Display> m_display;
  DisplayParams m_params;
  std::unique_ptr<Bitmap16> m_buffer;
};

// The screen's rotation: 0 for a portrait-shaped screen (or unknown), 1 for
// a landscape-shaped one.
int32_t query_orientation(const ScreenMetrics& screen);

}  // namespace teldora
