#pragma once
// Walks UTF-16 text as code points with the pen position of each glyph:
// advances plus kerning between neighbours. Shared by measuring and
// drawing, so both place glyphs the same way.

#include <cstdint>
#include <string_view>

#include "platform/font_rasterizer.h"

namespace teldora {

// The code point at text[i] and how many units it takes (an unpaired
// surrogate is U+FFFD, one unit).
inline char32_t code_point_at(std::u16string_view text, size_t i, size_t& units) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
    const char16_t d = text[i + 1];
    if (d >= 0xDC00 && d <= 0xDFFF) {
      units = 2;
      return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(d) - 0xDC00);
    }
  }
  units = 1;
  return (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
}

// Calls visit(pen_x, glyph, first_unit, units) for every code point; returns
// the width of the whole text.
template <typename Visit>
int32_t walk_text(RasterFont& font, std::u16string_view text, Visit visit) {
  int32_t pen = 0;
  char32_t previous = 0;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const char32_t code = code_point_at(text, i, units);
    if (previous) pen += font.kerning(previous, code);
    const GlyphImage& glyph = font.glyph(code);
    visit(pen, glyph, i, units);
    pen += glyph.advance;
    previous = code;
    i += units;
  }
  return pen;
}

}  // namespace teldora
