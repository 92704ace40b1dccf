/*
 * Runs the font code on the FreeType rasterizer with installed fonts, and skips the tests where
 * that rasterizer cannot start. Exact glyph shapes depend on the installed fonts and library, so
 * most checks compare two results or allow a range instead of naming pixels. Fonts are made from a
 * description, then either measured or drawn onto a small 16-bit surface whose pixels are read
 * back. The rasterizer is shared by the whole program, so the fixture sets it before a test and
 * puts the headless one back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/font_engine.h"
#include "gfx/pixel.h"
#include "gfx/text_drawing.h"
#include "test_pixels.h"

// The real rasterizer on the fonts the setup installs (fonts-dejavu-core).

namespace teldora {
namespace {

class FreeTypeTest : public testing::Test {
 protected:
  void SetUp() override {
    auto rasterizer = make_freetype_rasterizer();
    // Skipping in SetUp keeps the test body from running, but TearDown is still called.
    if (!rasterizer) GTEST_SKIP() << "FreeType or fontconfig cannot start";
    set_font_rasterizer(std::move(rasterizer));
  }
  void TearDown() override { set_font_rasterizer(make_headless_rasterizer()); }

  static FontRef font(const std::u16string& face, int size, bool bold = false, bool italic = false,
                      int scale = 1) {
    FontDescription font_description;
    font_description.face = face;
    font_description.size = size;
    font_description.bold = bold;
    font_description.italic = italic;
    font_description.scale = scale;
    return make_font(font_description);
  }
};

TEST_F(FreeTypeTest, TahomaFallsBackToAnInstalledSansFace) {
  FontRef f = font(u"Tahoma", 12);
  ASSERT_TRUE(f->has_font());
  EXPECT_EQ(f->raster()->family(), u"DejaVu Sans");
  // 16-pixel em: DejaVu's cell is a little taller, with its leading inside.
  EXPECT_GE(f->height(), 17);
  EXPECT_LE(f->height(), 21);
  // Size 12 gives an em of 16 pixels, and what the cell has beyond that is the internal leading: a
  // height of 19 would mean a leading of 3.
  EXPECT_EQ(f->internal_leading(), f->height() - 16);
  EXPECT_GT(f->descent(), 0);
  // Twice the scale, about twice the height.
  FontRef big = font(u"Tahoma", 12, false, false, 2);
  // The metrics are whole pixels at both scales, so the doubled height may be off by the rounding;
  // 2 pixels are allowed for it.
  EXPECT_NEAR(big->height(), 2 * f->height(), 2);
}

TEST_F(FreeTypeTest, BoldAndItalicChangeTheGlyphs) {
  const std::u16string text = u"Hello Teldora";
  const Point regular = measure_text(font(u"DejaVu Sans", 12), text, -1, nullptr);
  const Point bold = measure_text(font(u"DejaVu Sans", 12, true), text, -1, nullptr);
  EXPECT_GT(bold.x, regular.x);
  EXPECT_EQ(font(u"DejaVu Sans", 12, true)->raster()->family(), u"DejaVu Sans");

  // Text, colours and position are the same in each call, so a difference between two results can
  // only come from the font.
  auto draw = [&](const FontRef& f) {
    RenderSurface s = test::surface_of(120, 24, {}, 0xFFFF);
    draw_text(f, s, Rgba{0, 0, 0, 255}, text, {0, 0}, {120, 24}, HAlign::Left, VAlign::Top, false);
    return test::pixels_of(s);
  };
  EXPECT_NE(draw(font(u"DejaVu Sans", 12)), draw(font(u"DejaVu Sans", 12, false, true)));
  // A face without an italic of its own gets a slanted one, not the upright.
  EXPECT_NE(draw(font(u"DejaVu Sans Mono", 12)), draw(font(u"DejaVu Sans Mono", 12, false, true)));
}

TEST_F(FreeTypeTest, MeasuringIsConsistentWithKerning) {
  FontRef f = font(u"DejaVu Sans", 12);
  std::vector<int32_t> extents;
  const std::u16string text = u"AVAWAY To";
  const Point size = measure_text(f, text, -1, &extents);
  ASSERT_EQ(extents.size(), text.size());
  EXPECT_EQ(extents.back(), size.x);
  // Kerning may pull a glyph back, but never by more than its advance in this text, so the running
  // totals do not fall.
  for (size_t i = 1; i < extents.size(); ++i) EXPECT_GE(extents[i], extents[i - 1]);
  // DejaVu Sans kerns "AV": closer than "A" then "V".
  const int32_t a = measure_text(f, u"A", -1, nullptr).x;
  const int32_t v = measure_text(f, u"V", -1, nullptr).x;
  const int32_t av = measure_text(f, u"AV", -1, nullptr).x;
  EXPECT_LT(av, a + v);
}

TEST_F(FreeTypeTest, EdgesAreBlendedAgainstTheRealBackground) {
  FontRef f = font(u"DejaVu Sans", 16);
  const uint16_t red = rgb565(255, 0, 0);
  RenderSurface s = test::surface_of(40, 24, {}, red);
  draw_text(f, s, Rgba{0, 0, 255, 255}, u"Oo", {0, 0}, {40, 24}, HAlign::Left, VAlign::Top, false);
  bool full = false;
  bool edge = false;
  for (uint16_t p : test::pixels_of(s)) {
    if (p == red) continue;
    EXPECT_TRUE(p & kOpacityMark) << std::hex << p;  // every changed pixel is marked
    // The mark shares the 16 bits with the colour, so it has to be taken out before the colour is
    // compared or split.
    const uint16_t colour = p & ~kOpacityMark;
    // Pure blue means a fully covered pixel, with nothing of the red background left. In 565 the
    // top five bits are red and the low five are blue, so the test below finds a blend by seeing
    // both above zero.
    if (colour == rgb565(0, 0, 255)) full = true;
    // A part-covered pixel mixes the red background with the blue text.
    if ((colour >> 11) > 0 && (colour & 31) > 0) edge = true;
  }
  EXPECT_TRUE(full);
  EXPECT_TRUE(edge);
}

TEST_F(FreeTypeTest, CenteredTextSitsInTheMiddle) {
  FontRef f = font(u"DejaVu Sans", 12);
  RenderSurface s = test::surface_of(100, 40, {}, 0);
  draw_text(f, s, Rgba{255, 255, 255, 255}, u"I", {0, 0}, {100, 40}, HAlign::Center, VAlign::Center,
            false);
  int min_x = 100, max_x = -1, min_y = 40, max_y = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (s.target()->at(x, y)) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
  // Columns 0 to 99 have their middle at 49.5 and rows 0 to 39 at 19.5. The slack is needed
  // because the ink of a letter need not be in the middle of its cell; "I" has no descender, for
  // one, which leaves the room below the baseline empty.
  EXPECT_NEAR((min_x + max_x) / 2.0, 49.5, 3);
  EXPECT_NEAR((min_y + max_y) / 2.0, 19.5, 4);
}

}  // namespace
}  // namespace teldora
