#include "gfx/text_drawing.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "gfx/bitmap16.h"
#include "gfx/pixel.h"
#include "gfx/render_surface.h"
#include "gfx/text_run.h"

namespace teldora {

namespace {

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

// A pixel the text changed gets the opacity mark; one it left as it was
// stays (the rule of TextMarkOp, applied where the text is blended).
inline uint16_t marked(uint16_t before, uint16_t after) {
  return after == before ? before : uint16_t(after | kOpacityMark);
}

// Eight pixels at once, each lane blend_pixel then marked. Every sum stays
// below 2^16 (63 × 255 + 127 at most), so 16-bit lanes hold them exactly.
typedef uint16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t Coverages __attribute__((vector_size(8)));

inline Lanes div255(Lanes x) { return (x + 1 + (x >> 8)) >> 8; }

struct Ink {
  Lanes r, g, b;  // the colour's channels in every lane
  uint16_t color;
  explicit Ink(uint16_t fg) : color(fg) {
    r = Lanes{} + uint16_t(fg >> 11);
    g = Lanes{} + uint16_t((fg >> 5) & 63);
    b = Lanes{} + uint16_t(fg & 31);
  }
};

inline Lanes blend_marked(Lanes bg, Coverages coverage, const Ink& ink) {
  const Lanes a = __builtin_convertvector(coverage, Lanes);
  const Lanes inv = 255 - a;
  const Lanes r = div255((bg >> 11) * inv + ink.r * a + 127);
  const Lanes g = div255(((bg >> 5) & 63) * inv + ink.g * a + 127);
  const Lanes b = div255((bg & 31) * inv + ink.b * a + 127);
  const Lanes out = (r << 11) | (g << 5) | b;
  // Lanes without coverage come out as they went in, and so unmarked.
  return out | (Lanes(out != bg) & kOpacityMark);
}

// One row of the run's mask onto n target pixels, eight at a time; runs of
// eight without coverage (the space around and inside letters) are passed
// over with one test, the last few pixels go through a copy of eight.
void blend_row(uint16_t* row, const uint8_t* mask, int32_t n, const Ink& ink) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, mask + i, sizeof word);
    if (word == 0) continue;
    Coverages coverage;
    std::memcpy(&coverage, &word, sizeof coverage);
    Lanes pixels;
    std::memcpy(&pixels, row + i, sizeof pixels);
    pixels = blend_marked(pixels, coverage, ink);
    std::memcpy(row + i, &pixels, sizeof pixels);
  }
  const int32_t rest = n - i;
  if (rest == 0) return;
  uint8_t tail_mask[8] = {};
  for (int32_t k = 0; k < rest; ++k) tail_mask[k] = mask[i + k];
  uint64_t word;
  std::memcpy(&word, tail_mask, sizeof word);
  if (word == 0) return;
  uint16_t tail[8] = {};
  for (int32_t k = 0; k < rest; ++k) tail[k] = row[i + k];
  Coverages coverage;
  std::memcpy(&coverage, tail_mask, sizeof coverage);
  Lanes pixels;
  std::memcpy(&pixels, tail, sizeof pixels);
  pixels = blend_marked(pixels, coverage, ink);
  std::memcpy(tail, &pixels, sizeof pixels);
  for (int32_t k = 0; k < rest; ++k) row[i + k] = tail[k];
}

// Blends run, whose pen starts at origin (x at the pen's start, y at the
// baseline), onto the part [x0, x1) × [y0, y1) of bitmap. Callers clip.
void blend_run(Bitmap16& bitmap, const TextRun& run, Point origin, int32_t x0, int32_t y0, int32_t x1,
               int32_t y1, const Ink& ink) {
  // The mask in target coordinates, cut to the part drawn.
  const int32_t mx = origin.x + run.bounds.x0, my = origin.y + run.bounds.y0;
  const int32_t w = run.mask_width();
  x0 = std::max(x0, mx);
  y0 = std::max(y0, my);
  x1 = int32_t(std::min<int64_t>(x1, int64_t(mx) + w));
  y1 = int32_t(std::min<int64_t>(y1, int64_t(my) + (run.bounds.y1 - run.bounds.y0)));
  if (x0 >= x1 || y0 >= y1) return;
  for (int32_t y = y0; y < y1; ++y)
    blend_row(bitmap.row(y) + x0, run.mask.data() + ptrdiff_t(y - my) * w + (x0 - mx), x1 - x0, ink);
  // Pixels inked by more than one glyph: each glyph in turn, from the
  // pixel as it was.
  for (const TextRun::Overlap& o : run.overlaps) {
    const int32_t x = mx + o.x, y = my + o.y;
    if (x < x0 || x >= x1 || y < y0 || y >= y1) continue;
    uint16_t& pixel = bitmap.at(x, y);
    uint16_t value = pixel;
    for (uint32_t k = 0; k < o.count; ++k) value = blend_pixel(value, ink.color, run.coverages[o.first + k]);
    pixel = marked(pixel, value);
  }
}

}  // namespace

void draw_text(const FontRef& font, RenderSurface& target, Rgba color, std::u16string_view text,
               Point position, Point size, HAlign halign, VAlign valign, bool ellipsis) {
  Bitmap16* bitmap = target.target();
  if (!bitmap || text.empty() || !font || size.x <= 0 || size.y <= 0) return;
  RasterFont* raster = font->raster();
  if (!raster) return;

  // The part of the box that can change: inside the clipping rectangle
  // (which lies inside the bitmap). The text is blended there in place,
  // each pixel from the background it has, and marked where it changed.
  const Point lo = target.clip_min(), hi = target.clip_max();
  const int32_t x0 = std::max(position.x, lo.x);
  const int32_t y0 = std::max(position.y, lo.y);
  const int32_t x1 = int32_t(std::min<int64_t>(int64_t(position.x) + size.x, hi.x));
  const int32_t y1 = int32_t(std::min<int64_t>(int64_t(position.y) + size.y, hi.y));
  if (x0 >= x1 || y0 >= y1) return;

  // The font drawn with sets the vertical placement: the empty font draws
  // in the default font, with that font's metrics.
  const FontMetrics metrics = raster->metrics();
  int32_t y = 0;
  if (valign == VAlign::Center) y = (size.y - metrics.height) / 2;
  else if (valign == VAlign::Bottom) y = size.y - metrics.height;
  const int32_t baseline = y + metrics.ascent;
  RunUnderline underline;
  if (font->font_description().underline && font->has_font())
    underline = {font->underline_position(), font->underline_thickness()};
  auto pen_x = [&](int32_t width) {
    if (halign == HAlign::Center) return (size.x - width) / 2;
    if (halign == HAlign::Right) return size.x - width;
    return 0;
  };

  TextRunCache& cache = TextRunCache::instance();
  std::lock_guard<std::mutex> lock(cache.mutex());
  thread_local std::vector<PlacedGlyph> placed;
  thread_local TextRun uncached;
  // A font of its own lays its texts out once, then draws them from the
  // cache. The default font (behind fonts that have none) can change with
  // the rasterizer, so its texts are laid out at every draw, over the drawn
  // part only; so are texts too large to keep.
  const int32_t key_width = ellipsis ? size.x : -1;
  const TextRun* run = font->has_font() ? cache.find(font->serial(), key_width, text) : nullptr;
  if (!run) {
    const int32_t width = place_glyphs(*raster, text, size.x, ellipsis, placed);
    const RunRect bounds = ink_bounds(placed, width, underline);
    const size_t mask_bytes = bounds.empty() ? 0 : size_t(bounds.x1 - bounds.x0) * size_t(bounds.y1 - bounds.y0);
    if (font->has_font() && mask_bytes <= cache.budget() / 4) {
      TextRun laid_out;
      rasterize_run(placed, width, underline, bounds, laid_out);
      run = cache.insert(font->serial(), key_width, text, std::move(laid_out));
    }
    if (!run) {
      const int64_t ox = int64_t(position.x) + pen_x(width), oy = int64_t(position.y) + baseline;
      auto in_run = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
      const RunRect drawn{std::max(bounds.x0, in_run(x0 - ox)), std::max(bounds.y0, in_run(y0 - oy)),
                          std::min(bounds.x1, in_run(x1 - ox)), std::min(bounds.y1, in_run(y1 - oy))};
      rasterize_run(placed, width, underline, drawn.empty() ? RunRect{} : drawn, uncached);
      run = &uncached;
    }
  }
  const Point origin{position.x + pen_x(run->width), position.y + baseline};
  blend_run(*bitmap, *run, origin, x0, y0, x1, y1, Ink(rgb565(color)));
}

}  // namespace teldora
