#include "gfx/text_drawing.h"

#include <algorithm>
#include <climits>
#include <cstring>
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

// Each channel of a glyph's pixel becomes
// (pixel × (255 − a) + colour × a + 127) / 255 for coverage a, which leaves
// the pixel as it was for a = 0 and gives the colour for a = 255; x / 255
// is (x + 1 + (x >> 8)) >> 8, exact for 0 ≤ x < 65535.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

inline uint16_t blend_pixel(uint16_t bg, uint16_t fg, uint32_t a) {
  const uint32_t inv = 255 - a;
  const uint32_t r = div255(uint32_t(bg >> 11) * inv + uint32_t(fg >> 11) * a + 127);
  const uint32_t g = div255(uint32_t((bg >> 5) & 63) * inv + uint32_t((fg >> 5) & 63) * a + 127);
  const uint32_t b = div255(uint32_t(bg & 31) * inv + uint32_t(fg & 31) * a + 127);
  return uint16_t((r << 11) | (g << 5) | b);
}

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

// Eight pixels at once, each lane blend_pixel. Every sum stays below
// 2^16 (63 × 255 + 127 at most), so 16-bit lanes hold them exactly.
typedef uint16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t Coverages __attribute__((vector_size(8)));

inline Lanes div255(Lanes x) { return (x + 1 + (x >> 8)) >> 8; }

struct GlyphInk {
  Lanes r, g, b;  // the colour's channels in every lane
  uint16_t color;
  explicit GlyphInk(uint16_t fg) : color(fg) {
    const uint16_t cr = uint16_t(fg >> 11), cg = uint16_t((fg >> 5) & 63), cb = uint16_t(fg & 31);
    r = Lanes{} + cr;
    g = Lanes{} + cg;
    b = Lanes{} + cb;
  }
};

inline Lanes blend_lanes(Lanes bg, Coverages coverage, const GlyphInk& ink) {
  const Lanes a = __builtin_convertvector(coverage, Lanes);
  const Lanes inv = 255 - a;
  const Lanes r = div255((bg >> 11) * inv + ink.r * a + 127);
  const Lanes g = div255(((bg >> 5) & 63) * inv + ink.g * a + 127);
  const Lanes b = div255((bg & 31) * inv + ink.b * a + 127);
  return (r << 11) | (g << 5) | b;
}

// Blends one glyph onto the scratch, row by row in runs of eight pixels and
// the rest of a row one pixel at a time; a run without coverage (the space
// around and inside letters) is passed over with one test. Lanes without
// coverage come out as they went in, so what a neighbouring glyph drew
// there stays.
void draw_glyph(const Bitmap16& scratch, const Area& area, const GlyphImage& glyph, int32_t pen_x,
                int32_t baseline, const GlyphInk& ink, BlendMemo& memo) {
  if (!glyph.coverage) return;
  const int32_t gx = pen_x + glyph.left;
  const int32_t gy = baseline - glyph.top;
  const int32_t x0 = std::max(area.x0, gx);
  const int32_t x1 = std::min(area.x1, gx + glyph.width);
  const int32_t y0 = std::max(area.y0, gy);
  const int32_t y1 = std::min(area.y1, gy + glyph.height);
  if (x0 >= x1) return;
  const int32_t n = x1 - x0;
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* mask = glyph.coverage + ptrdiff_t(y - gy) * glyph.pitch + (x0 - gx);
    uint16_t* row = scratch.row(y) + x0;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, mask + i, sizeof word);
      if (word == 0) continue;
      Coverages coverage;
      std::memcpy(&coverage, &word, sizeof coverage);
      Lanes pixels;
      std::memcpy(&pixels, row + i, sizeof pixels);
      pixels = blend_lanes(pixels, coverage, ink);
      std::memcpy(row + i, &pixels, sizeof pixels);
    }
    // The rest one pixel at a time: over the text's own background the
    // memo answers; over anything else (another glyph's edge, a picture)
    // the pixel is worked out.
    for (; i < n; ++i) {
      const uint32_t a = mask[i];
      if (a == 0) continue;
      const uint16_t bg = row[i];
      row[i] = bg == memo.background() ? memo.blend(a) : blend_pixel(bg, ink.color, a);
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
  const bool underline = font->font_description().underline && font->has_font();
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
  const GlyphInk glyph_ink(pixel);
  // The background the text lies on: what the box shows at its corner.
  thread_local BlendMemo memo;
  memo.use(pixel, scratch->at(area.x0, area.y0));
  for (const Placed& p : placed) draw_glyph(*scratch, area, *p.glyph, p.pen, baseline, glyph_ink, memo);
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
