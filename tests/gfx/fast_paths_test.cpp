// The drawing loops take short cuts (rows and tiles that come out the same
// are copied, runs between wraps go as plain spans, whole rows without
// padding go as one span, a glyph-free part of a text box is left alone,
// the rules go many pixels at a time in vector lanes of both widths). Each
// is checked here against a pixel-by-pixel drawing of the same rule, over
// every rule, pictures with and without keyed and marked pixels, sizes,
// scales, odd widths, alignments and clipping rectangles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/alpha_op.h"
#include "gfx/clip_scope.h"
#include "gfx/copy_op.h"
#include "gfx/fill_op.h"
#include "gfx/fade_op.h"
#include "gfx/font_engine.h"
#include "gfx/font_rep.h"
#include "gfx/nine_plan.h"
#include "gfx/picture_ref.h"
#include "gfx/pixel.h"
#include "gfx/pixel_lanes.h"
#include "gfx/rect_ops.h"
#include "gfx/text_drawing.h"
#include "gfx/text_mark_op.h"
#include "gfx/text_run.h"
#include "gfx/bitmap16.h"
#include "test_pixels.h"

namespace teldora {
namespace {

// The rules as written down, one pixel at a time.
enum class Rule { Copy, Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, TextMark };
constexpr Rule kRules[] = {Rule::Copy,   Rule::Alpha0, Rule::Alpha1,  Rule::Alpha2,
                           Rule::Alpha3, Rule::Alpha4, Rule::TextMark};

const char* name_of(Rule rule) {
  static const char* names[] = {"copy", "alpha 0", "alpha 1", "alpha 2", "alpha 3", "alpha 4", "text mark"};
  return names[int(rule)];
}

uint16_t apply(Rule rule, uint16_t d, uint16_t s) {
  switch (rule) {
    case Rule::Copy: return s;
    case Rule::TextMark: return s == d ? s : uint16_t(s | kOpacityMark);
    default: return alpha_pixel(int(rule) - int(Rule::Alpha0), d, s);
  }
}

std::unique_ptr<SpanOp> op_for(Rule rule) {
  if (rule == Rule::Copy) return std::make_unique<CopyOp>();
  if (rule == Rule::TextMark) return std::make_unique<TextMarkOp>();
  return make_alpha_op((int(rule) - int(Rule::Alpha0)) * 64);
}

// Pixels of a kind: plain random values (some keyed, some marked), no key
// and all marked (what a copy may stand in for), no key at all, or keys only
// in the first row and the last column (some parts of some rows blend).
enum class Kinds { Mixed, MarkedWithoutKey, WithoutKey, KeyedEdges };

uint16_t pixel_of(Kinds kinds, std::mt19937& random) {
  uint16_t p = uint16_t(random());
  switch (kinds) {
    case Kinds::Mixed:
      if (random() % 5 == 0) return kColorKey;
      return p;
    case Kinds::MarkedWithoutKey:
      p |= kOpacityMark;
      return p == kColorKey ? 0x0020 : p;  // the key has no mark anyway
    case Kinds::WithoutKey:
    case Kinds::KeyedEdges:
      return p == kColorKey ? 0x1234 : p;
  }
  return p;
}

std::shared_ptr<Picture> picture_of(int w, int h, Kinds kinds, uint32_t seed) {
  std::mt19937 random(seed);
  auto bitmap = create_bitmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bitmap->at(x, y) = pixel_of(kinds, random);
      if (kinds == Kinds::KeyedEdges && (y == 0 || x == w - 1)) bitmap->at(x, y) = kColorKey;
    }
  return std::make_shared<Picture>(u"", std::move(bitmap));
}

RenderSurface noise(int w, int h, uint32_t seed) {
  std::mt19937 random(seed);
  RenderSurface s({w, h});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.target()->at(x, y) = uint16_t(random());
  return s;
}

// Destination coordinate → source coordinate (scaled by 2^shift) along one
// axis of a nine-part plan, -1 where nothing is drawn.
std::vector<int32_t> axis_sources(const NinePlan& plan, int32_t p1, int32_t p2) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < plan.start; ++i) out.push_back(plan.start_src + i);
  for (int32_t i = 0, x = p1 + plan.phase; i < plan.middle; ++i) {
    out.push_back(p2 > p1 ? x : -1);
    if (p2 > p1) x = x + 1 == p2 ? p1 : x + 1;
  }
  for (int32_t i = 0; i < plan.end; ++i) out.push_back(plan.end_src + i);
  return out;
}

void reference_nine_part(const Bitmap16& picture, RenderSurface& target, Point position, Point size,
                         Rule rule, Point p0, Point p1, Point p2, Point p3, int32_t shift) {
  const Point lo = target.clip_min(), hi = target.clip_max();
  const int32_t vx0 = std::max(lo.x, position.x), vx1 = std::min(hi.x, position.x + size.x);
  const int32_t vy0 = std::max(lo.y, position.y), vy1 = std::min(hi.y, position.y + size.y);
  if (vx0 >= vx1 || vy0 >= vy1) return;
  const NinePlan px = make_nine_plan(position.x, size.x, p0.x, p1.x, p2.x, p3.x, vx0, vx1);
  const NinePlan py = make_nine_plan(position.y, size.y, p0.y, p1.y, p2.y, p3.y, vy0, vy1);
  const std::vector<int32_t> xs = axis_sources(px, p1.x, p2.x);
  const std::vector<int32_t> ys = axis_sources(py, p1.y, p2.y);
  for (size_t j = 0; j < ys.size(); ++j) {
    if (ys[j] < 0) continue;
    for (size_t i = 0; i < xs.size(); ++i) {
      if (xs[i] < 0) continue;
      uint16_t& d = target.target()->at(px.pos + int32_t(i), py.pos + int32_t(j));
      d = apply(rule, d, picture.at(xs[i] >> shift, ys[j] >> shift));
    }
  }
}

// Runs body with the wide vector lanes and with the narrow ones (where the
// processor has no wide lanes both runs take the narrow ones).
template <typename Body>
void for_both_lane_widths(Body body) {
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide lanes" : "narrow lanes");
    allow_wide_lanes(wide);
    body();
  }
  allow_wide_lanes(true);
}

struct Clip {
  const char* name;
  Point min, max;
};
constexpr Clip kClips[] = {
    {"whole", {0, 0}, {1000, 1000}},
    {"left and top cut", {7, 5}, {1000, 1000}},
    {"inside", {3, 4}, {29, 21}},
    {"one column", {11, 0}, {12, 1000}},
    {"empty", {9, 9}, {9, 9}},
};

TEST(FastPaths, NinePartPicturesEqualThePixelByPixelDrawing) {
  for_both_lane_widths([&] {
    struct Shape {
      const char* name;
      Point bitmap;
      Point p0, p1, p2, p3;  // at 96 dpi; multiplied by 2^shift below
      Point position, size;
    } shapes[] = {
        {"corners and strip", {10, 9}, {0, 0}, {3, 2}, {7, 6}, {10, 9}, {-4, -3}, {41, 30}},
        {"strip of one", {5, 5}, {0, 0}, {2, 2}, {3, 3}, {5, 5}, {1, 2}, {33, 27}},
        {"smaller than the corners", {12, 12}, {0, 0}, {5, 5}, {7, 7}, {12, 12}, {2, 1}, {7, 8}},
        {"empty strip", {6, 6}, {0, 0}, {3, 3}, {3, 3}, {6, 6}, {0, 0}, {30, 25}},
        {"odd width, whole", {7, 3}, {0, 0}, {0, 0}, {7, 3}, {7, 3}, {5, 3}, {23, 19}},
    };
    for (const Shape& shape : shapes) {
      for (Kinds kinds : {Kinds::Mixed, Kinds::MarkedWithoutKey, Kinds::WithoutKey, Kinds::KeyedEdges}) {
        auto picture = picture_of(shape.bitmap.x, shape.bitmap.y, kinds, 11);
        for (int32_t shift : {0, 1, 2}) {
          const int32_t k = 1 << shift;
          const Point p0{shape.p0.x * k, shape.p0.y * k}, p1{shape.p1.x * k, shape.p1.y * k};
          const Point p2{shape.p2.x * k, shape.p2.y * k}, p3{shape.p3.x * k, shape.p3.y * k};
          PictureRef ref(picture, p0, p1, p2, p3, shift, false);
          for (Rule rule : kRules) {
            auto op = op_for(rule);
            for (const Clip& clip : kClips) {
              SCOPED_TRACE(std::string(shape.name) + ", kinds " + std::to_string(int(kinds)) + ", shift " +
                           std::to_string(shift) + ", " + name_of(rule) + ", clip " + clip.name);
              RenderSurface fast = noise(37, 31, 5);
              RenderSurface slow = noise(37, 31, 5);
              {
                ClipScope a(fast, clip.min, clip.max - clip.min);
                ClipScope b(slow, clip.min, clip.max - clip.min);
                ref.draw(fast, shape.position, shape.size, *op);
                reference_nine_part(*picture->bitmap(), slow, shape.position, shape.size, rule, p0, p1, p2,
                                    p3, shift);
              }
              ASSERT_EQ(test::pixels_of(fast), test::pixels_of(slow));
            }
          }
        }
      }
    }
  });
}

// Plain spans go many pixels at a time, after a few one by one where the
// destination is not aligned to the vector; every length around the lane
// counts, at every alignment of the destination and two of the source.
TEST(FastPaths, PlainSpansEqualTheirOnePixelRulesAtEveryAlignment) {
  for_both_lane_widths([&] {
    std::mt19937 random(9);
    std::vector<uint16_t> src(320), ground(340);
    for (uint16_t& p : src) p = pixel_of(Kinds::Mixed, random);
    for (uint16_t& p : ground) p = uint16_t(random());
    for (Rule rule : kRules) {
      auto op = op_for(rule);
      for (int32_t n : {1, 7, 8, 9, 15, 16, 17, 31, 32, 63, 64, 65, 127, 300}) {
        for (int32_t at = 0; at < 16; ++at) {
          for (int32_t from : {0, 3}) {
            SCOPED_TRACE(std::string(name_of(rule)) + ", n " + std::to_string(n) + " at " +
                         std::to_string(at) + " from " + std::to_string(from));
            std::vector<uint16_t> fast = ground, slow = ground;
            op->copy_span(fast.data() + at, fast.data() + at + n, src.data() + from);
            for (int32_t i = 0; i < n; ++i)
              slow[size_t(at + i)] = apply(rule, slow[size_t(at + i)], src[size_t(from + i)]);
            ASSERT_EQ(fast, slow);  // and nothing beside the span changes
          }
        }
      }
    }
  });
}

TEST(FastPaths, SpansEqualTheirOnePixelRules) {
  for_both_lane_widths([&] {
    std::mt19937 random(3);
    std::vector<uint16_t> src(64);
    for (uint16_t& p : src) p = pixel_of(Kinds::Mixed, random);
    for (Rule rule : kRules) {
      auto op = op_for(rule);
      for (int32_t shift : {0, 1, 3}) {
        for (int32_t n : {0, 1, 5, 17, 40, 129}) {
          for (auto [wrap_start, wrap_end, x] : {std::tuple{2, 3, 2}, {2, 9, 2}, {2, 9, 8}, {0, 16, 5}}) {
            SCOPED_TRACE(std::string(name_of(rule)) + ", shift " + std::to_string(shift) + ", n " +
                         std::to_string(n) + ", wrap " + std::to_string(wrap_start) + ".." +
                         std::to_string(wrap_end) + " from " + std::to_string(x));
            const int32_t ws = wrap_start << shift, we = wrap_end << shift, from = x << shift;
            std::vector<uint16_t> fast(size_t(n) + 1, 0x4321), slow = fast;
            op->wrapped_span(fast.data(), src.data(), from, n, shift, ws, we);
            for (int32_t i = 0, at = from; i < n; ++i) {
              slow[size_t(i)] = apply(rule, slow[size_t(i)], src[size_t(at >> shift)]);
              at = at + 1 == we ? ws : at + 1;
            }
            ASSERT_EQ(fast, slow);  // and the pixel past the span stays
          }
        }
      }
    }
  });
}

TEST(FastPaths, BlitsAndFillsEqualTheirRowByRowDrawing) {
  for_both_lane_widths([&] {
    // Even widths have no row padding, so whole rows go as one span; odd ones
    // are padded and go row by row.
    for (int w : {16, 15}) {
      for (Rule rule : kRules) {
        auto op = op_for(rule);
        for (const Clip& clip : kClips) {
          SCOPED_TRACE(std::to_string(w) + " wide, " + name_of(rule) + ", clip " + clip.name);
          RenderSurface source = noise(w, 9, 7);
          for (int y = 0; y < 9; ++y) source.target()->at(y % w, y) = kColorKey;
          RenderSurface fast = noise(w, 9, 8), slow = noise(w, 9, 8);
          {
            ClipScope a(fast, clip.min, clip.max - clip.min);
            blit(source, fast, {0, 0}, *op);
            for (int y = std::max(0, clip.min.y); y < std::min(9, clip.max.y); ++y)
              for (int x = std::max(0, clip.min.x); x < std::min(w, clip.max.x); ++x)
                slow.target()->at(x, y) = apply(rule, slow.target()->at(x, y), source.target()->at(x, y));
          }
          ASSERT_EQ(test::pixels_of(fast), test::pixels_of(slow));
        }
      }
      for (const Clip& clip : kClips) {
        SCOPED_TRACE(std::to_string(w) + " wide, fade and fill, clip " + clip.name);
        RenderSurface fast = noise(w, 9, 9), slow = noise(w, 9, 9);
        {
          ClipScope a(fast, clip.min, clip.max - clip.min);
          apply_rect(fast, {0, 0}, {w, 9}, FadeOp(80));
          apply_rect(fast, {0, 0}, {w, 9}, FillOp::with_pixel(0x0F0F));
          apply_rect(fast, {0, 0}, {w, 4}, FadeOp(200));
        }
        for (int y = std::max(0, clip.min.y); y < std::min(9, clip.max.y); ++y)
          for (int x = std::max(0, clip.min.x); x < std::min(w, clip.max.x); ++x)
            slow.target()->at(x, y) = y < 4 ? fade_pixel(13, 0x0F0F) : 0x0F0F;
        ASSERT_EQ(test::pixels_of(fast), test::pixels_of(slow));
      }
    }
  });
}

TEST(FastPaths, FadesEqualTheirOnePixelFormulaAtEveryLevel) {
  for_both_lane_widths([&] {
    std::mt19937 random(12);
    std::vector<uint16_t> ground(340);
    for (uint16_t& p : ground) p = uint16_t(random());
    for (int k = 0; k <= 16; ++k) {
      for (auto [at, n] : {std::pair{0, 300}, {3, 17}, {1, 7}}) {
        SCOPED_TRACE("k " + std::to_string(k) + ", " + std::to_string(n) + " from " + std::to_string(at));
        std::vector<uint16_t> fast = ground, slow = ground;
        FadeOp(k * 16).apply(fast.data() + at, fast.data() + at + n);
        for (int i = at; i < at + n; ++i) slow[size_t(i)] = fade_pixel(k, slow[size_t(i)]);
        ASSERT_EQ(fast, slow);
      }
    }
  });
}

// What decides whether a part draws as a copy: one key or one unmarked
// pixel anywhere in a span of marked pixels, in the lanes or in the rest.
TEST(FastPaths, KindsOfASpanSeeEveryPixel) {
  for_both_lane_widths([&] {
    for (ptrdiff_t n : {0, 1, 7, 8, 9, 16, 17, 63, 64, 65, 200}) {
      for (ptrdiff_t at = 0; at < n; ++at) {
        SCOPED_TRACE(std::to_string(n) + " pixels, odd one at " + std::to_string(at));
        std::vector<uint16_t> span(size_t(n) + 1, 0x1234 | kOpacityMark);
        span[size_t(n)] = kColorKey;  // past the span: never looked at
        span[size_t(at)] = kColorKey;
        SourceKinds kinds = kinds_of(span.data(), n);
        EXPECT_TRUE(kinds.has_key);
        EXPECT_FALSE(kinds.all_marked);  // the key has no mark
        span[size_t(at)] = 0x1214;  // no mark
        kinds = kinds_of(span.data(), n);
        EXPECT_FALSE(kinds.has_key);
        EXPECT_FALSE(kinds.all_marked);
        span[size_t(at)] = 0xFFFF;
        kinds = kinds_of(span.data(), n);
        ASSERT_FALSE(kinds.has_key);
        ASSERT_TRUE(kinds.all_marked);
      }
    }
  });
}

// Fills larger than a core's cache go by another store than small ones; at
// both sizes the first and last pixel may lie off a word.
TEST(FastPaths, LargeAndSmallFillsSetExactlyTheirSpan) {
  const FillOp fill = FillOp::with_pixel(0xA5C3);
  for (size_t n : {size_t(5), size_t(1000), (size_t(1) << 19) + 1, (size_t(1) << 20) + 2}) {
    for (size_t at : {0, 1}) {
      SCOPED_TRACE(std::to_string(n) + " pixels from " + std::to_string(at));
      std::vector<uint16_t> pixels(n + 4, 0x1111);
      fill.apply(pixels.data() + at, pixels.data() + at + n);
      for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], i >= at && i < at + n ? 0xA5C3 : 0x1111) << "at " << i;
    }
  }
}

TEST(FastPaths, ScaledBlitsEqualTheirSampling) {
  for_both_lane_widths([&] {
    for (Rule rule : kRules) {
      auto op = op_for(rule);
      for (Point size : {Point{30, 21}, Point{7, 3}, Point{10, 10}, Point{31, 40}}) {
        for (const Clip& clip : kClips) {
          SCOPED_TRACE(std::string(name_of(rule)) + ", " + std::to_string(size.x) + " x " +
                       std::to_string(size.y) + ", clip " + clip.name);
          // Even rows marked all through, so that some sampled rows draw
          // as copies under every rule; one keyed pixel in an odd row.
          RenderSurface source = noise(10, 10, 1);
          for (int y = 0; y < 10; y += 2)
            for (int x = 0; x < 10; ++x) source.target()->at(x, y) |= kOpacityMark;
          source.target()->at(3, 3) = kColorKey;
          RenderSurface fast = noise(37, 43, 2), slow = noise(37, 43, 2);
          const Point at{-2, 1};
          {
            ClipScope a(fast, clip.min, clip.max - clip.min);
            blit_scaled(source, fast, at, size, *op);
          }
          const int32_t step_x = 10 * 1024 / size.x, step_y = 10 * 1024 / size.y;
          for (int32_t j = 0; j < size.y; ++j) {
            for (int32_t i = 0; i < size.x; ++i) {
              const int32_t x = at.x + i, y = at.y + j;
              if (x < std::max(0, clip.min.x) || x >= std::min(37, clip.max.x) ||
                  y < std::max(0, clip.min.y) || y >= std::min(43, clip.max.y))
                continue;
              uint16_t& d = slow.target()->at(x, y);
              d = apply(rule, d, source.target()->at((i * step_x) >> 10, (j * step_y) >> 10));
            }
          }
          ASSERT_EQ(test::pixels_of(fast), test::pixels_of(slow));
        }
      }
    }
  });
}

// A surface scaled onto itself: each row reads what the rows drawn before
// it left, pixel after pixel.
TEST(FastPaths, ScaledBlitsOntoTheirOwnSourceReadWhatTheyDrew) {
  for (Rule rule : {Rule::Copy, Rule::Alpha0, Rule::Alpha2}) {
    auto op = op_for(rule);
    for (Point size : {Point{17, 13}, Point{5, 4}}) {
      SCOPED_TRACE(std::string(name_of(rule)) + ", " + std::to_string(size.x) + " x " +
                   std::to_string(size.y));
      RenderSurface fast = noise(11, 9, 4), slow = noise(11, 9, 4);
      fast.target()->at(2, 1) = kColorKey;
      slow.target()->at(2, 1) = kColorKey;
      blit_scaled(fast, fast, {0, 0}, size, *op);
      const int32_t step_x = 11 * 1024 / size.x, step_y = 9 * 1024 / size.y;
      for (int32_t j = 0; j < size.y && j < 9; ++j)
        for (int32_t i = 0; i < size.x && i < 11; ++i) {
          uint16_t& d = slow.target()->at(i, j);
          d = apply(rule, d, slow.target()->at((i * step_x) >> 10, (j * step_y) >> 10));
        }
      ASSERT_EQ(test::pixels_of(fast), test::pixels_of(slow));
    }
  }
}

// Text blends a line's combined coverage in place, eight pixels at a time,
// and the pixels that two glyphs ink one glyph after the other. That must
// give what blending every covered pixel by its coverage and marking the
// changed ones gives: on one colour, on noise, on one colour crossed by a
// stripe of another, with glyphs that overlap (italic, kerned pairs) and
// glyphs wider than eight pixels.
uint16_t blend_by_hand(uint16_t bg, uint16_t fg, uint32_t a) {
  auto channel = [&](uint32_t b, uint32_t f) { return (b * (255 - a) + f * a + 127) / 255; };
  return uint16_t((channel(bg >> 11, fg >> 11) << 11) | (channel((bg >> 5) & 63, (fg >> 5) & 63) << 5) |
                  channel(bg & 31, fg & 31));
}

TEST(FastPaths, TextEqualsItsPixelByPixelBlend) {
  auto rasterizer = make_freetype_rasterizer();
  if (!rasterizer) GTEST_SKIP() << "FreeType or fontconfig cannot start";
  set_font_rasterizer(std::move(rasterizer));
  enum class Ground { Plain, Noise, Stripe };
  const std::u16string texts[] = {u"Margaret Hutchinson!", u"AVAWAY Ty ffi", u"WMW@%"};
  const Rgba colors[] = {{0, 0, 0, 255}, {200, 40, 90, 255}, {255, 255, 255, 255}};
  for (int size : {9, 11, 24}) {
    for (bool italic : {false, true}) {
      FontDescription description;
      description.face = u"DejaVu Sans";
      description.size = size;
      description.italic = italic;
      FontRef font = make_font(description);
      RasterFont* raster = font->raster();
      ASSERT_NE(raster, nullptr);
      for (const std::u16string& text : texts) {
        for (Ground ground : {Ground::Plain, Ground::Noise, Ground::Stripe}) {
          for (const Rgba& color : colors) {
            const int w = 400, h = 60;
            std::mt19937 random(uint32_t(size * 7 + int(ground)));
            RenderSurface target({w, h});
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x) {
                uint16_t p = 0xF79E;
                if (ground == Ground::Noise) p = uint16_t(random());
                if (ground == Ground::Stripe && x % 13 < 3) p = 0x1234;
                target.target()->at(x, y) = p;
              }
            // By hand: the glyphs at their pens on a copy, then every
            // changed pixel marked.
            const std::vector<uint16_t> before = test::pixels_of(target);
            std::vector<uint16_t> expected = before;
            const Point at{5, 3};
            const Point box{w - 10, h - 6};
            const int32_t baseline = raster->metrics().ascent;
            const uint16_t fg = rgb565(color);
            walk_text(*raster, text, [&](int32_t pen, const GlyphImage& glyph, size_t, size_t) {
              if (!glyph.coverage) return;
              for (int32_t gy = 0; gy < glyph.height; ++gy)
                for (int32_t gx = 0; gx < glyph.width; ++gx) {
                  const uint32_t a = glyph.coverage[gy * glyph.pitch + gx];
                  if (a == 0) continue;
                  const int32_t x = at.x + pen + glyph.left + gx;
                  const int32_t y = at.y + baseline - glyph.top + gy;
                  // Ink outside the box (an italic's lean) is not drawn.
                  if (x < at.x || x >= at.x + box.x || y < at.y || y >= at.y + box.y) continue;
                  uint16_t& p = expected[size_t(y * w + x)];
                  p = blend_by_hand(p, fg, a);
                }
            });
            for (size_t i = 0; i < expected.size(); ++i)
              if (expected[i] != before[i]) expected[i] |= kOpacityMark;

            draw_text(font, target, color, text, at, box, HAlign::Left, VAlign::Top, false);
            ASSERT_EQ(test::pixels_of(target), expected)
                << "size " << size << (italic ? " italic" : "") << ", ground " << int(ground)
                << ", colour " << int(color.r);
          }
        }
      }
    }
  }
  set_font_rasterizer(make_headless_rasterizer());
}

// The same against a drawing by hand that follows the rules step by step:
// the text shortened with "..." where asked, placed by its alignment, each
// glyph blended in turn inside the box, the underline over them, then the
// changed pixels marked inside the clipping rectangle. Over a table of
// fonts (sizes, bold, italic, underline, the empty font's default face),
// texts, placements (alignments, boxes narrower than the text and partly
// outside the target, clipping) and backgrounds (one colour, marked or
// not, the colour key, pictures of a gradient, noise and stripes); each
// drawn twice (laid out, then from the kept layout, which by then has met
// other backgrounds and colours) and with nothing kept at all.
struct TextPlacement {
  const char* name;
  Point at, box;
  HAlign halign;
  VAlign valign;
  bool ellipsis;
  Point clip_min, clip_max;
};

std::vector<uint16_t> text_by_hand(const std::vector<uint16_t>& before, int w, int h, const FontRef& font,
                                   uint16_t fg, std::u16string_view text, const TextPlacement& p) {
  RasterFont& raster = *font->raster();
  auto width_of = [&](std::u16string_view t) {
    return walk_text(raster, t, [](int32_t, const GlyphImage&, size_t, size_t) {});
  };
  std::u16string shown(text);
  if (p.ellipsis && width_of(text) > p.box.x) {
    const int32_t dots = width_of(u"...");
    size_t keep = 0;
    bool fits = true;
    walk_text(raster, text, [&](int32_t pen, const GlyphImage& glyph, size_t first, size_t units) {
      fits = fits && pen + glyph.advance + dots <= p.box.x;
      if (fits) keep = first + units;
    });
    shown = std::u16string(text.substr(0, keep)) + u"...";
  }
  const int32_t width = width_of(shown);
  const FontMetrics metrics = raster.metrics();
  int32_t x = 0, y = 0;
  if (p.halign == HAlign::Center) x = (p.box.x - width) / 2;
  if (p.halign == HAlign::Right) x = p.box.x - width;
  if (p.valign == VAlign::Center) y = (p.box.y - metrics.height) / 2;
  if (p.valign == VAlign::Bottom) y = p.box.y - metrics.height;
  const int32_t baseline = y + metrics.ascent;
  std::vector<uint16_t> out = before;
  auto in_box = [&](int32_t bx, int32_t by) {
    const int32_t tx = p.at.x + bx, ty = p.at.y + by;
    return bx >= 0 && bx < p.box.x && by >= 0 && by < p.box.y && tx >= 0 && tx < w && ty >= 0 && ty < h;
  };
  auto pixel = [&](int32_t bx, int32_t by) -> uint16_t& {
    return out[size_t((p.at.y + by) * w + p.at.x + bx)];
  };
  walk_text(raster, shown, [&](int32_t pen, const GlyphImage& glyph, size_t, size_t) {
    if (!glyph.coverage) return;
    for (int32_t gy = 0; gy < glyph.height; ++gy)
      for (int32_t gx = 0; gx < glyph.width; ++gx) {
        const uint32_t a = glyph.coverage[gy * glyph.pitch + gx];
        const int32_t bx = x + pen + glyph.left + gx, by = baseline - glyph.top + gy;
        if (a != 0 && in_box(bx, by)) pixel(bx, by) = blend_by_hand(pixel(bx, by), fg, a);
      }
  });
  if (font->font_description().underline && font->has_font()) {
    const int32_t top = baseline + font->underline_position();
    for (int32_t by = top; by < top + font->underline_thickness(); ++by)
      for (int32_t bx = x; bx < x + width; ++bx)
        if (in_box(bx, by)) pixel(bx, by) = fg;
  }
  for (int32_t ty = 0; ty < h; ++ty)
    for (int32_t tx = 0; tx < w; ++tx) {
      const size_t i = size_t(ty * w + tx);
      const bool clipped = tx >= p.clip_min.x && tx < p.clip_max.x && ty >= p.clip_min.y && ty < p.clip_max.y;
      if (!clipped) out[i] = before[i];
      else if (out[i] != before[i]) out[i] |= kOpacityMark;
    }
  return out;
}

TEST(FastPaths, TextLinesEqualTheirDrawingByHand) {
  auto rasterizer = make_freetype_rasterizer();
  if (!rasterizer) GTEST_SKIP() << "FreeType or fontconfig cannot start";
  set_font_rasterizer(std::move(rasterizer));
  struct FontCase {
    const char* name;
    int size;
    bool bold, italic, underline;
  } font_cases[] = {
      {"9", 9, false, false, false},         {"11 bold", 11, true, false, false},
      {"11 italic", 11, false, true, false}, {"24 italic underlined", 24, false, true, true},
      {"9 underlined", 9, false, false, true}, {"empty font", 0, false, false, false},
  };
  const std::u16string texts[] = {u"Margaret Hutchinson!", u"AVAWAY Ty ffi", u"WMW@%",
                                  u"Bartholomew Featherstonehaugh-Smythe", u"\u00c5ngstr\u00f6m \u0416\u0443\u043a"};
  const int w = 300, h = 50;
  const TextPlacement placements[] = {
      {"left top", {5, 3}, {290, 44}, HAlign::Left, VAlign::Top, false, {0, 0}, {w, h}},
      {"left top, a row lower", {5, 4}, {290, 44}, HAlign::Left, VAlign::Top, false, {0, 0}, {w, h}},
      {"left top, two rows lower", {5, 5}, {290, 44}, HAlign::Left, VAlign::Top, false, {0, 0}, {w, h}},
      {"center center", {5, 3}, {290, 44}, HAlign::Center, VAlign::Center, true, {0, 0}, {w, h}},
      {"right bottom, clipped", {5, 3}, {290, 44}, HAlign::Right, VAlign::Bottom, false, {40, 9}, {201, 30}},
      {"narrow with ellipsis", {7, 2}, {95, 40}, HAlign::Left, VAlign::Center, true, {0, 0}, {w, h}},
      {"narrow, cut, centred", {7, 2}, {95, 40}, HAlign::Center, VAlign::Top, false, {0, 0}, {w, h}},
      {"narrow right with ellipsis, odd clip", {150, 5}, {61, 30}, HAlign::Right, VAlign::Center, true, {153, 0}, {207, 27}},
      {"a clip five pixels wide", {5, 3}, {290, 44}, HAlign::Left, VAlign::Center, false, {21, 0}, {26, h}},
      {"out on the left and top", {-13, -9}, {200, 40}, HAlign::Left, VAlign::Center, false, {0, 0}, {w, h}},
      {"out on the right and bottom", {240, 30}, {200, 40}, HAlign::Left, VAlign::Top, true, {0, 0}, {w, h}},
  };
  enum class Ground { Plain, Marked, Key, Rows, Noise, Stripe };
  TextRunCache& cache = TextRunCache::instance();
  const size_t budget = cache.budget();
  for (bool keep : {true, false}) {
    {
      std::lock_guard<std::mutex> lock(cache.mutex());
      cache.set_budget(keep ? budget : 0);
    }
    for (const FontCase& f : font_cases) {
      FontDescription description;
      description.face = u"DejaVu Sans";
      description.size = f.size;
      description.bold = f.bold;
      description.italic = f.italic;
      description.underline = f.underline;
      FontRef font = f.size == 0 ? empty_font() : make_font(description);
      ASSERT_NE(font->raster(), nullptr);
      for (const std::u16string& text : texts) {
        for (Ground ground :
             {Ground::Plain, Ground::Marked, Ground::Key, Ground::Rows, Ground::Noise, Ground::Stripe}) {
          std::mt19937 random(uint32_t(f.size * 5 + int(ground)));
          std::vector<uint16_t> before(size_t(w * h));
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              uint16_t p = 0xF79E;
              if (ground == Ground::Marked) p = 0xF7BE;
              if (ground == Ground::Key) p = kColorKey;
              if (ground == Ground::Rows) p = uint16_t(0x8410 + (y / 3) * 0x0861);  // a picture's gradient
              if (ground == Ground::Noise) p = uint16_t(random());
              if (ground == Ground::Stripe && x % 11 < 4) p = 0x1234;
              before[size_t(y * w + x)] = p;
            }
          for (const TextPlacement& p : placements) {
            for (Rgba color : {Rgba{0, 0, 0, 255}, Rgba{200, 40, 90, 255}}) {
              const uint16_t fg = rgb565(color);
              const std::vector<uint16_t> expected = text_by_hand(before, w, h, font, fg, text, p);
              for (int pass = 0; pass < (keep ? 2 : 1); ++pass) {
                SCOPED_TRACE(std::string(f.name) + ", text " + std::to_string(text.size()) + " long, ground " +
                             std::to_string(int(ground)) + ", " + p.name + ", colour " + std::to_string(fg) +
                             (keep ? pass == 0 ? ", kept" : ", kept, drawn again" : ", nothing kept"));
                RenderSurface target = test::surface_of(w, h, before);
                {
                  ClipScope scope(target, p.clip_min, p.clip_max - p.clip_min);
                  draw_text(font, target, color, text, p.at, p.box, p.halign, p.valign, p.ellipsis);
                }
                ASSERT_EQ(test::pixels_of(target), expected);
              }
            }
          }
        }
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(cache.mutex());
    cache.set_budget(budget);
  }
  set_font_rasterizer(make_headless_rasterizer());
}

}  // namespace
}  // namespace teldora
