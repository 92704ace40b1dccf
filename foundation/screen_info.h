#pragma once
// The screen as the program sees it: its size, the area screens may use,
// the orientation and the dots per inch. Skins are laid out for it.

#include <cstdint>

namespace teldora {

struct ScreenInfo {
  int32_t width = 0;   // screen size in pixels
  int32_t height = 0;
  int32_t left = 0;    // top-left corner of the area available to screens
  int32_t top = 0;
  int32_t client_width = 0;  // size of that area
  int32_t client_height = 0;
  int32_t orientation = 0;   // 0 portrait-shaped, 1 landscape-shaped
  int32_t dpi = 96;          // logical pixels per inch (vertical)

  bool operator==(const ScreenInfo&) const = default;
};

}  // namespace teldora
