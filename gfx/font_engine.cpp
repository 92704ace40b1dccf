#include "gfx/font_engine.h"

#include <mutex>

namespace teldora {

namespace {
std::mutex g_mutex;
std::unique_ptr<FontRasterizer> g_rasterizer;
}  // namespace

FontRasterizer& font_rasterizer() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_rasterizer) {
    g_rasterizer = make_freetype_rasterizer();
    // Without FreeType or any font there is still text: boxes.
    if (!g_rasterizer) g_rasterizer = make_headless_rasterizer();
  }
  return *g_rasterizer;
}

void set_font_rasterizer(std::unique_ptr<FontRasterizer> rasterizer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_rasterizer = std::move(rasterizer);
}

}  // namespace teldora
