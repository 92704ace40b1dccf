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

FontWarmUp::FontWarmUp(std::vector<FaceRequest> faces) {
  // Whoever comes first makes the engine under the rasterizer's lock; a
  // font asked for meanwhile waits there.
  m_thread = std::thread([faces = std::move(faces)] {
    FontRasterizer& rasterizer = font_rasterizer();
    // The matches are kept by the rasterizer; the fonts opened here go.
    for (const FaceRequest& face : faces) rasterizer.open(face);
    rasterizer.default_font();
  });
}

FontWarmUp::~FontWarmUp() {
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace teldora
