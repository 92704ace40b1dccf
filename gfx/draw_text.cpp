#include "gfx/text_drawing.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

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

// x / 255 rounded down, exact for 0 ≤ x < 65535.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// What each coverage gives in one colour over one background, remembered
// for the last few pairs (the texts of a screen use a few colours on a few
// backgrounds): a pixel then mostly costs one look-up.
class BlendMemo {
 public:
  // The pair the next blends are for.
  void use(uint16_t color, uint16_t background) {
    if (m_slot->color == color && m_slot->background == background && m_slot->used) return;
    for (Slot& slot : m_slots) {
      if (slot.used && slot.color == color && slot.background == background) {
        m_slot = &slot;
        return;
      }
    }
    m_slot = &m_slots[m_next];
    m_next = (m_next + 1) % kSlots;
    m_slot->used = true;
    m_slot->color = color;
    m_slot->background = background;
    std::fill(std::begin(m_slot->known), std::end(m_slot->known), false);
  }
  uint16_t color() const { return m_slot->color; }
  uint16_t background() const { return m_slot->background; }

  uint16_t blend(uint32_t a) {
    Slot& slot = *m_slot;
    if (slot.known[a]) return slot.value[a];
    slot.known[a] = true;
    slot.value[a] = blend_pixel(slot.background, slot.color, a);
    return slot.value[a];
  }

  // Each channel becomes (background × (255 − a) + colour × a + 127) / 255,
  // which is the background for a = 0 and the colour for a = 255.
  static uint16_t blend_pixel(uint16_t bg, uint16_t fg, uint32_t a) {
    const uint32_t inv = 255 - a;
    const uint32_t r = div255(uint32_t(bg >> 11) * inv + uint32_t(fg >> 11) * a + 127);
    const uint32_t g = div255(uint32_t((bg >> 5) & 63) * inv + uint32_t((fg >> 5) & 63) * a + 127);
    const uint32_t b = div255(uint32_t(bg & 31) * inv + uint32_t(fg & 31) * a + 127);
    return uint16_t((r << 11) | (g << 5) | b);
  }

 private:
  static constexpr int kSlots = 8;
  struct Slot {
    bool used = false;
    uint16_t color = 0;
    uint16_t background = 0;
    bool known[256] = {};
    uint16_t value[256] = {};
  };
  Slot m_slots[kSlots];
  Slot* m_slot = &m_slots[0];
  int m_next = 0;
};

void draw_glyph(const Bitmap16& scratch, const Area& area, const GlyphImage& glyph, int32_t pen_x,
                int32_t baseline, BlendMemo& memo) {
  if (!glyph.coverage) return;
  const int32_t gx = pen_x + glyph.left;
  const int32_t gy = baseline - glyph.top;
  const int32_t x0 = std::max(area.x0, gx);
  const int32_t x1 = std::min(area.x1, gx + glyph.width);
  const int32_t y0 = std::max(area.y0, gy);
  const int32_t y1 = std::min(area.y1, gy + glyph.height);
  const uint16_t background = memo.background();
  const uint16_t color = memo.color();
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* mask = glyph.coverage + ptrdiff_t(y - gy) * glyph.pitch - gx;
    uint16_t* row = scratch.row(y);
    for (int32_t x = x0; x < x1; ++x) {
      // No coverage changes nothing (and leaves alone what a neighbouring
      // glyph drew there).
      const uint32_t a = mask[x];
      if (a == 0) continue;
      // Over the text's own background the memo answers; over anything else
      // (another glyph's edge, a picture) the pixel is worked out.
      const uint16_t bg = row[x];
      row[x] = bg == background ? memo.blend(a) : BlendMemo::blend_pixel(bg, color, a);
    }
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

  // Where the glyphs are, and the part of the visible box they ink. Only
  // that part goes through the scratch: everywhere else the copy back would
  // write each pixel as it was.
  struct Placed {
    int32_t pen;
    const GlyphImage* glyph;
  };
  thread_local std::vector<Placed> placed;
  placed.clear();
  Area ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  auto cover = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    ink.x0 = std::min(ink.x0, x0);
    ink.y0 = std::min(ink.y0, y0);
    ink.x1 = std::max(ink.x1, x1);
    ink.y1 = std::max(ink.y1, y1);
  };
  walk_text(*raster, shown, [&](int32_t pen, const GlyphImage& glyph, size_t, size_t) {
    if (!glyph.coverage || glyph.width <= 0 || glyph.height <= 0) return;
    placed.push_back({x + pen, &glyph});
    const int32_t gx = x + pen + glyph.left;
    const int32_t gy = baseline - glyph.top;
    cover(gx, gy, gx + glyph.width, gy + glyph.height);
  });
  const bool underline = font->font_spec().underline && font->has_font();
  const int32_t underline_top = baseline + font->underline_position();
  if (underline) cover(x, underline_top, x + width, underline_top + font->underline_thickness());
  const Area visible{ox, oy, ox + vw, oy + vh};
  const Area area{std::max(ink.x0, visible.x0), std::max(ink.y0, visible.y0),
                  std::min(ink.x1, visible.x1), std::min(ink.y1, visible.y1)};
  if (area.x0 >= area.x1 || area.y0 >= area.y1) return;
  const Point area_size{area.x1 - area.x0, area.y1 - area.y0};
  const Point area_on_target{position.x + area.x0, position.y + area.y0};

  RenderSurface scratch_view = RenderSurface::view(*scratch);
  blit_rect(*bitmap, area_on_target, area_size, scratch_view, {area.x0, area.y0}, CopyOp());

  const uint16_t pixel = rgb565(color);
  // The background the text lies on: what the box shows at its corner.
  thread_local BlendMemo memo;
  memo.use(pixel, scratch->at(area.x0, area.y0));
  for (const Placed& p : placed) draw_glyph(*scratch, area, *p.glyph, p.pen, baseline, memo);
  if (underline) {
    const int32_t y0 = std::max(area.y0, underline_top);
    const int32_t y1 = std::min(area.y1, underline_top + font->underline_thickness());
    const int32_t x0 = std::max(area.x0, x);
    const int32_t x1 = std::min(area.x1, x + width);
    for (int32_t row = y0; row < y1; ++row)
      for (int32_t col = x0; col < x1; ++col) scratch->at(col, row) = pixel;
  }

  blit_rect(*scratch, {area.x0, area.y0}, area_size, target, area_on_target, TextMarkOp());
}

}  // namespace teldora
