#include "gfx/font_engine.h"

#include <mutex>

#include "foundation/log.h"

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
  // Making the engine reads the kept matches and checks them against the
  // fonts and the font configuration: a few dozen file times, no font.
  FontRasterizer& rasterizer = font_rasterizer();
  if (rasterizer.answers_from_kept_matches(faces)) return;
  // A font asked for meanwhile waits for the match under the rasterizer's
  // own lock.
  m_thread = std::thread([&rasterizer, faces = std::move(faces)] {
    // The matches are kept by the rasterizer; the fonts opened here go.
    for (const FaceRequest& face : faces) rasterizer.open(face);
    rasterizer.default_font();
    const std::u16string problem = rasterizer.take_keeping_problem();
    if (!problem.empty()) log() << u"Font matches not kept for the next start: " << problem << u"\n";
  });
}

FontWarmUp::~FontWarmUp() {
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace teldora
