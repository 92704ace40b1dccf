/*
 * Turns a font description into an opened rasterizer font and a copy of its metrics, which the
 * getters then read without asking the engine. The constructor computes the pixel height and opens
 * the face. When that fails, m_font stays null and raster() looks up the default font at each
 * call. The destructor drops the text runs cached under the font's serial.
 */
#include "gfx/font_rep.h"

#include <atomic>
#include <mutex>

#include "foundation/log.h"
#include "gfx/font_engine.h"
#include "gfx/text_run.h"

namespace teldora {

namespace {
constexpr int32_t kPixelSizes[20] = {0,  1,  3,  4,  6,  7,  8,  10, 11, 12,
                                     14, 15, 16, 18, 19, 20, 21, 23, 24, 25};
// Longer face names are cut, as the logical font's name field holds 31.
constexpr size_t kFaceNameLimit = 31;
// Relaxed order is enough: the serials need only differ, and they order no other memory.
std::atomic<uint64_t> g_next_serial{1};
}  // namespace

int32_t FontRep::pixel_size(int32_t p) {
  if (p >= 0 && p <= 19) return kPixelSizes[p];
  // Widened so that the product cannot overflow; the division drops the fraction, so 20 gives 1920
  // / 72 = 26.
  return int32_t(int64_t(p) * 96 / 72);
}

FontRep::FontRep(const FontDescription& font_description)
    : m_description(font_description), m_serial(g_next_serial.fetch_add(1, std::memory_order_relaxed)) {
  if (font_description.size == 0) return;
  Stopwatch timer;
  // Size 9 at scale 2 gives p = 18, so 24 pixels and a logical height of -24.
  const int32_t pixels = pixel_size(int32_t(int64_t(font_description.size) * font_description.scale));
  m_logical_height = -pixels;
  FaceRequest request;
  request.family = font_description.face.substr(0, kFaceNameLimit);
  request.pixel_height = pixels;
  request.bold = font_description.bold;
  request.italic = font_description.italic;
  FontRasterizer& rasterizer = font_rasterizer();
  m_font = rasterizer.open(request);
  if (!m_font) log() << u"ERROR: FontRep::FontRep() Failed to create font\n";
  log() << u"Creating font: {" << font_description.face << u"} elapsed=" << timer.seconds() << u"\n";
  RasterFont* font = m_font ? m_font.get() : rasterizer.default_font();
  if (!font) {
    log() << u"GetTextMetrics failed: {" << font_description.face << u"}\n";
    return;
  }
  const FontMetrics metrics = font->metrics();
  m_descent = metrics.descent;
  m_height = metrics.height;
  m_internal_leading = metrics.internal_leading;
  m_underline_position = metrics.underline_position;
  m_underline_thickness = metrics.underline_thickness;
}

FontRep::~FontRep() {
  // Only fonts of their own have runs kept (see draw_text).
  if (!m_font) return;
  // Runs are found by serial, not address, so a later font at the same address cannot pick them
  // up.
  TextRunCache& cache = TextRunCache::instance();
  std::lock_guard<std::mutex> lock(cache.mutex());
  cache.forget_font(m_serial);
}

RasterFont* FontRep::raster() const {
  return m_font ? m_font.get() : font_rasterizer().default_font();
}

FontRef make_font(const FontDescription& font_description) { return std::make_shared<const FontRep>(font_description); }

const FontRef& empty_font() {
  // Made once, on first use. Size 0 leaves m_font null, so its destructor at exit returns before
  // reaching the run cache.
  static const FontRef font = [] {
    FontDescription font_description;
    font_description.face = u"Empty";
    font_description.size = 0;
    font_description.scale = 1;
    return make_font(font_description);
  }();
  return font;
}

}  // namespace teldora
