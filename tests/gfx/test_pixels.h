#pragma once
// Tiny surfaces with known pixels for the drawing tests.

#include <cstdint>
#include <vector>

#include "gfx/render_surface.h"

namespace teldora::test {

// A w × h surface holding pixels row by row (all fill when pixels is empty).
inline RenderSurface surface_of(int w, int h, const std::vector<uint16_t>& pixels,
                                uint16_t fill = 0) {
  RenderSurface surface({w, h});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      surface.target()->at(x, y) = pixels.empty() ? fill : pixels[size_t(y * w + x)];
  return surface;
}

inline std::vector<uint16_t> pixels_of(const RenderSurface& surface) {
  std::vector<uint16_t> out;
  const Bitmap16* b = surface.target();
  if (!b) return out;
  for (int y = 0; y < b->height(); ++y)
    for (int x = 0; x < b->width(); ++x) out.push_back(b->at(x, y));
  return out;
}

}  // namespace teldora::test
