/*
 * Measures text by walking its glyphs, optionally recording where each UTF-16 unit ends.
 */
#include "gfx/text_drawing.h"

#include "gfx/text_run.h"

namespace teldora {

Point measure_text(const FontRef& font, std::u16string_view text, int32_t /*max_width*/,
                   std::vector<int32_t>* extents) {
  const int32_t height = font ? font->height() : 0;
  RasterFont* raster = font ? font->raster() : nullptr;
  // Without a raster font the extents stay zero; empty text leaves the caller's vector untouched.
  if (extents && !text.empty()) extents->assign(text.size(), 0);
  if (!raster || text.empty()) return {0, height};
  const int32_t width =
      walk_text(*raster, text, [&](int32_t pen, const GlyphImage& glyph, size_t first, size_t units) {
        if (!extents) return;
        // Units sharing a glyph all get its right edge: pen 10 and advance 8 store 18.
        for (size_t u = 0; u < units; ++u) (*extents)[first + u] = pen + glyph.advance;
      });
  return {width, height};
}

}  // namespace teldora
