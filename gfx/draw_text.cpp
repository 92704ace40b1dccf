#include "gfx/text_drawing.h"

#include <algorithm>
#include <string>

#include "gfx/bitmap16.h"
#include "gfx/copy_op.h"
#include "gfx/pixel.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "gfx/scratch_bitmap.h"
#include "gfx/text_mark_op.h"
#include "gfx/text_run.h"

namespace teldora {

namespace {

constexpr std::u16string_view kEllipsis = u"...";

// The region of the scratch that is drawn: glyph pixels outside it are
// neither blended nor copied back.
struct Area {
  int32_t x0, y0, x1, y1;
};

// c + (target − c) × a / 255 per channel, rounded.
inline uint16_t blend(uint16_t background, uint16_t color, uint32_t a) {
  if (a >= 255) return color;
  const uint32_t inv = 255 - a;
  auto channel = [&](int shift, uint32_t mask) {
    const uint32_t bg = (background >> shift) & mask;
    const uint32_t fg = (color >> shift) & mask;
    return ((bg * inv + fg * a + 127) / 255) << shift;
  };
  return uint16_t(channel(11, 31) | channel(5, 63) | channel(0, 31));
}

void draw_glyph(const Bitmap16& scratch, const Area& area, const GlyphImage& glyph, int32_t pen_x,
                int32_t baseline, uint16_t color) {
  if (!glyph.coverage) return;
  const int32_t gx = pen_x + glyph.left;
  const int32_t gy = baseline - glyph.top;
  const int32_t x0 = std::max(area.x0, gx);
  const int32_t x1 = std::min(area.x1, gx + glyph.width);
  const int32_t y0 = std::max(area.y0, gy);
  const int32_t y1 = std::min(area.y1, gy + glyph.height);
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* mask = glyph.coverage + ptrdiff_t(y - gy) * glyph.pitch - gx;
    uint16_t* row = scratch.row(y);
    for (int32_t x = x0; x < x1; ++x)
      if (const uint8_t a = mask[x]) row[x] = blend(row[x], color, a);
  }
}

// The text as drawn: the whole text, or when it is too wide and an
// ellipsis is asked for, the longest start that fits with "..." after it.
std::u16string fitted_text(RasterFont& font, std::u16string_view text, int32_t box_width,
                           bool ellipsis, int32_t& width) {
  width = walk_text(font, text, [](int32_t, const GlyphImage&, size_t, size_t) {});
  if (!ellipsis || width <= box_width) return std::u16string(text);
  const int32_t dots = walk_text(font, kEllipsis, [](int32_t, const GlyphImage&, size_t, size_t) {});
  size_t keep = 0;
  walk_text(font, text, [&](int32_t pen, const GlyphImage& glyph, size_t first, size_t units) {
    if (pen + glyph.advance + dots <= box_width && first == keep) keep = first + units;
  });
  std::u16string shown(text.substr(0, keep));
  shown += kEllipsis;
  width = walk_text(font, shown, [](int32_t, const GlyphImage&, size_t, size_t) {});
  return shown;
}

}  // namespace

void draw_text(const FontRef& font, RenderSurface& target, Rgba color, std::u16string_view text,
               Point position, Point size, HAlign halign, VAlign valign, bool ellipsis) {
  Bitmap16* bitmap = target.target();
  if (!bitmap || text.empty() || !font || size.x <= 0 || size.y <= 0) return;
  RasterFont* raster = font->raster();
  if (!raster) return;
  Bitmap16* scratch = scratch_bitmap(size.x, size.y);
  if (!scratch) return;

  // The box against the target bitmap (not its clipping rectangle): what
  // lies left of or above the bitmap starts that far into the scratch.
  const int32_t ox = position.x < 0 ? int32_t(std::min<int64_t>(-int64_t(position.x), size.x)) : 0;
  const int32_t oy = position.y < 0 ? int32_t(std::min<int64_t>(-int64_t(position.y), size.y)) : 0;
  const int32_t vw = int32_t(std::min<int64_t>(size.x, int64_t(bitmap->width()) - position.x) - ox);
  const int32_t vh = int32_t(std::min<int64_t>(size.y, int64_t(bitmap->height()) - position.y) - oy);
  if (vw <= 0 || vh <= 0) return;
  const Point on_target{position.x + ox, position.y + oy};

  RenderSurface scratch_view = RenderSurface::view(*scratch);
  blit_rect(*bitmap, on_target, {vw, vh}, scratch_view, {ox, oy}, CopyOp());

  int32_t width = 0;
  const std::u16string shown = fitted_text(*raster, text, size.x, ellipsis, width);
  // The font drawn with sets the vertical placement: the empty font draws
  // in the default font, with that font's metrics.
  const FontMetrics metrics = raster->metrics();
  int32_t x = 0;
  if (halign == HAlign::Center) x = (size.x - width) / 2;
  else if (halign == HAlign::Right) x = size.x - width;
  int32_t y = 0;
  if (valign == VAlign::Center) y = (size.y - metrics.height) / 2;
  else if (valign == VAlign::Bottom) y = size.y - metrics.height;
  const int32_t baseline = y + metrics.ascent;

  const uint16_t pixel = rgb565(color);
  const Area area{ox, oy, ox + vw, oy + vh};
  walk_text(*raster, shown, [&](int32_t pen, const GlyphImage& glyph, size_t, size_t) {
    draw_glyph(*scratch, area, glyph, x + pen, baseline, pixel);
  });
  if (font->font_spec().underline && font->has_font()) {
    const int32_t top = baseline + font->underline_position();
    const int32_t y0 = std::max(area.y0, top);
    const int32_t y1 = std::min(area.y1, top + font->underline_thickness());
    const int32_t x0 = std::max(area.x0, x);
    const int32_t x1 = std::min(area.x1, x + width);
    for (int32_t row = y0; row < y1; ++row)
      for (int32_t col = x0; col < x1; ++col) scratch->at(col, row) = pixel;
  }

  blit_rect(*scratch, {ox, oy}, {vw, vh}, target, on_target, TextMarkOp());
}

}  // namespace teldora
