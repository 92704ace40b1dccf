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
// below 2^16 (63 × 255 + 128 at most), so 16-bit lanes hold them exactly.
typedef uint16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t Coverages __attribute__((vector_size(8)));

// (x + 127) / 255 for x below 2^16 − 128: with t = x + 128, (t + (t >> 8)) >> 8
// is t × 257 / 65536 rounded down, which equals it over that range.
inline Lanes div255_rounded(Lanes x) {
  const Lanes t = x + 128;
  return (t + (t >> 8)) >> 8;
}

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
  const Lanes r = div255_rounded((bg >> 11) * inv + ink.r * a);
  const Lanes g = div255_rounded(((bg >> 5) & 63) * inv + ink.g * a);
  const Lanes b = div255_rounded((bg & 31) * inv + ink.b * a);
  const Lanes out = (r << 11) | (g << 5) | b;
  // Lanes without coverage come out as they went in, and so unmarked.
  return out | (Lanes(out != bg) & kOpacityMark);
}

inline bool all_equal(Lanes pixels, Lanes background) {
  const Lanes equal = Lanes(pixels == background);
  uint64_t halves[2];
  std::memcpy(halves, &equal, sizeof halves);
  return (halves[0] & halves[1]) == ~uint64_t(0);
}

// Eight pixels of a mask row onto a target row. With tinted, runs whose
// pixels all hold background take the tinted pixels, which is what
// blending them gives.
template <bool kTinted>
inline void blend_eight(uint16_t* row, const uint8_t* mask, const uint16_t* tinted, Lanes background,
                        const Ink& ink) {
  uint64_t word;
  std::memcpy(&word, mask, sizeof word);
  if (word == 0) return;
  Lanes pixels;
  std::memcpy(&pixels, row, sizeof pixels);
  if (kTinted && all_equal(pixels, background)) {
    std::memcpy(row, tinted, sizeof pixels);
    return;
  }
  Coverages coverage;
  std::memcpy(&coverage, &word, sizeof coverage);
  pixels = blend_marked(pixels, coverage, ink);
  std::memcpy(row, &pixels, sizeof pixels);
}

// The last eight pixels of a row of at least eight, of which the first
// `done` were blended already: their lanes get no coverage, so they come
// out as they are.
inline void blend_last_eight(uint16_t* row, const uint8_t* mask, int32_t done, const Ink& ink) {
  uint64_t word;
  std::memcpy(&word, mask, sizeof word);
  word &= ~uint64_t(0) << (8 * done);  // lane k is byte k
  if (word == 0) return;
  Lanes pixels;
  std::memcpy(&pixels, row, sizeof pixels);
  Coverages coverage;
  std::memcpy(&coverage, &word, sizeof coverage);
  pixels = blend_marked(pixels, coverage, ink);
  std::memcpy(row, &pixels, sizeof pixels);
}

// A row narrower than eight pixels, through a copy of eight.
inline void blend_few(uint16_t* row, const uint8_t* mask, int32_t n, const Ink& ink) {
  uint8_t part[8] = {};
  Lanes pixels{};
  for (int32_t k = 0; k < n; ++k) {
    part[k] = mask[k];
    pixels[k] = row[k];
  }
  Coverages coverage;
  std::memcpy(&coverage, part, sizeof coverage);
  pixels = blend_marked(pixels, coverage, ink);
  for (int32_t k = 0; k < n; ++k) row[k] = pixels[k];
}

// One row of the run's mask onto n target pixels, eight at a time; runs of
// eight without coverage (the space around and inside letters) are passed
// over with one test.
template <bool kTinted>
void blend_row(uint16_t* row, const uint8_t* mask, const uint16_t* tinted, int32_t n, uint16_t background,
               const Ink& ink) {
  if (n < 8) {
    blend_few(row, mask, n, ink);
    return;
  }
  const Lanes lanes = Lanes{} + background;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // Without tints there is no row of them to point into.
    const uint16_t* tinted_eight = nullptr;
    if constexpr (kTinted) tinted_eight = tinted + i;
    blend_eight<kTinted>(row + i, mask + i, tinted_eight, lanes, ink);
  }
  if (i < n) blend_last_eight(row + n - 8, mask + n - 8, 8 - (n - i), ink);
}

// The tint of run for color whose first drawn row lies on background, else
// a fresh one in the slot used longest ago.
TextRun::Tint& tint_for(TextRun& run, uint16_t color, int32_t row, uint16_t background) {
  for (TextRun::Tint& tint : run.tints)
    if (tint.used && tint.color == color && tint.ready[size_t(row)] && tint.backgrounds[size_t(row)] == background)
      return tint;
  TextRun::Tint& tint = run.tints[run.next_tint];
  run.next_tint = (run.next_tint + 1) % TextRun::kTints;
  const size_t rows = size_t(run.bounds.y1 - run.bounds.y0);
  tint.used = true;
  tint.color = color;
  tint.backgrounds.assign(rows, 0);
  tint.ready.assign(rows, 0);
  tint.pixels.resize(run.mask.size());
  return tint;
}

// Blends run, whose pen starts at origin (x at the pen's start, y at the
// baseline), onto the part [x0, x1) × [y0, y1) of bitmap. Callers clip.
// A kept run (tintable) remembers its blends over the backgrounds it meets.
void blend_run(Bitmap16& bitmap, TextRun& run, bool tintable, Point origin, int32_t x0, int32_t y0, int32_t x1,
               int32_t y1, const Ink& ink) {
  // The mask in target coordinates, cut to the part drawn.
  const int32_t mx = origin.x + run.bounds.x0, my = origin.y + run.bounds.y0;
  const int32_t w = run.mask_width();
  x0 = std::max(x0, mx);
  y0 = std::max(y0, my);
  x1 = int32_t(std::min<int64_t>(x1, int64_t(mx) + w));
  y1 = int32_t(std::min<int64_t>(y1, int64_t(my) + (run.bounds.y1 - run.bounds.y0)));
  if (x0 >= x1 || y0 >= y1) return;
  if (!tintable) {
    for (int32_t y = y0; y < y1; ++y)
      blend_row<false>(bitmap.row(y) + x0, run.mask.data() + ptrdiff_t(y - my) * w + (x0 - mx), nullptr,
                       x1 - x0, 0, ink);
  } else {
    TextRun::Tint& tint = tint_for(run, ink.color, y0 - my, bitmap.at(x0, y0));
    for (int32_t y = y0; y < y1; ++y) {
      uint16_t* row = bitmap.row(y);
      const size_t r = size_t(y - my);
      const uint8_t* mask = run.mask.data() + r * size_t(w);
      uint16_t* tinted = tint.pixels.data() + r * size_t(w);
      // The row's background: what the target holds where the drawn part
      // starts.
      const uint16_t background = row[x0];
      if (!tint.ready[r] || tint.backgrounds[r] != background) {
        std::fill(tinted, tinted + w, background);
        blend_row<false>(tinted, mask, nullptr, w, background, ink);
        tint.ready[r] = 1;
        tint.backgrounds[r] = background;
      }
      blend_row<true>(row + x0, mask + (x0 - mx), tinted + (x0 - mx), x1 - x0, background, ink);
    }
  }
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
  TextRun* run = font->has_font() ? cache.find(font->serial(), key_width, text) : nullptr;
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
  blend_run(*bitmap, *run, run != &uncached, origin, x0, y0, x1, y1, Ink(rgb565(color)));
}

}  // namespace teldora
