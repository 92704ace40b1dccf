/*
 * Pins down the pixel arithmetic of the span operations with exact 16-bit values. Copying
 * operations read a source span and combine it with the destination; in-place ones such as FadeOp
 * and FillOp rewrite the destination alone. TextMarkOp and AlphaOp share a convention: bit 0x20,
 * the lowest green bit, marks a pixel, and AlphaOp treats marked and unmarked pixels differently
 * from level 1 up. Span versions are also compared with the one-pixel formulas, so the two must be
 * changed together.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/alpha_op.h"
#include "gfx/copy_op.h"
#include "gfx/fade_op.h"
#include "gfx/fill_op.h"
#include "gfx/pixel.h"
#include "gfx/text_mark_op.h"

namespace teldora {
namespace {

// The parameter d is a local copy that serves as a destination span of one pixel, so the caller's
// value is not changed.
uint16_t one(const SpanOp& op, uint16_t d, uint16_t s) {
  op.copy_span(&d, &d + 1, &s);
  return d;
}

TEST(Pixel, Rgb565PacksTheHighBits) {
  EXPECT_EQ(rgb565(255, 0, 255), kColorKey);
  EXPECT_EQ(rgb565(255, 255, 255), 0xFFFF);
  // Red and blue lose their low 3 bits and green its low 2, so 8, 4, 8 is the smallest colour with
  // a 1 in each channel: 0x0800 + 0x0020 + 0x0001.
  EXPECT_EQ(rgb565(8, 4, 8), 0x0821);
  EXPECT_EQ(rgb565(7, 3, 7), 0x0000);
}

// At levels 1 to 3 an unmarked source pixel is added at full strength to a share of the
// destination. With d = 0x8410 at level 1 the share is 0x8410 >> 2 = 0x2104. The key has bit 0x20
// clear, so it needs its own test at these levels, or it would be added like any unmarked pixel.
TEST(AlphaOp, RulesGiveExactValues) {
  struct Case {
    int level;
    uint16_t d, s, want;
  } cases[] = {
      // level 0: the key keeps the destination, anything else is copied
      {0, 0x1234, kColorKey, 0x1234},
      {0, 0x1234, 0x0000, 0x0000},
      {0, 0x1234, 0xF81E, 0xF81E},
      // level 1: a quarter of the destination shows through unmarked pixels
      {1, 0xFFFF, 0x0000, 0x39E7},
      {1, 0xFFFF, 0x0020, 0x0020},
      {1, 0xFFFF, kColorKey, 0xFFFF},
      {1, 0x8410, 0x0841, 0x0841 + 0x2104},
      // level 2: one half
      {2, 0xFFFF, 0x0000, 0x7BEF},
      {2, 0xFFFF, 0x0020, 0x0020},
      {2, 0x0000, kColorKey, 0x0000},
      {2, 0xF800, 0x001F, 0x781F},
      // level 3: three quarters
      {3, 0xFFFF, 0x0000, 0x39E7 + 0x7BEF},
      {3, 0xFFFF, 0x07E0, 0x07E0},
      {3, 0x4208, kColorKey, 0x4208},
      // level 4: only marked pixels draw; the key is just unmarked
      {4, 0x1234, kColorKey, 0x1234},
      {4, 0x1234, 0x0000, 0x1234},
      {4, 0x1234, 0x0021, 0x0021},
      {4, 0x1234, 0xFFFF, 0xFFFF},
      // sums wrap modulo 2^16
      {2, 0xFFFF, 0xFFDF, uint16_t(0xFFDF + 0x7BEF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " d " << std::hex << c.d << " s "
                                    << c.s);
    AlphaOp op(c.level);
    // The span and the single-pixel function must agree on each case.
    EXPECT_EQ(one(op, c.d, c.s), c.want);
    EXPECT_EQ(alpha_pixel(c.level, c.d, c.s), c.want);
  }
}

TEST(AlphaOp, KeyedRowChangesOnlyTheMiddlePixel) {
  // 0xF81E differs from the key in one bit and must still be copied.
  for (uint16_t p : {0x0000, 0x1234, 0xFFFF, 0xF81E}) {
    SCOPED_TRACE(p);
    std::vector<uint16_t> dst = {0xAAAA, 0xBBBB, 0xCCCC};
    const uint16_t src[] = {kColorKey, p, kColorKey};
    make_alpha_op(0)->copy_span(dst.data(), dst.data() + 3, src);
    EXPECT_EQ(dst, (std::vector<uint16_t>{0xAAAA, p, 0xCCCC}));
  }
}

TEST(AlphaOp, MakeAlphaOpLevelBoundaries) {
  struct Case {
    // The level is alpha / 64 held between 0 and 4. So 255 still gives 3, and 256 is the first
    // value to give 4.
    int alpha, level;
  } cases[] = {{-1000, 0}, {-64, 0}, {-1, 0}, {0, 0},   {63, 0},   {64, 1},  {127, 1},
               {128, 2},   {191, 2}, {192, 3}, {255, 3}, {256, 4}, {1000, 4}, {INT32_MAX, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    EXPECT_EQ(make_alpha_op(c.alpha)->level(), c.level);
  }
  // A clone forwards to the same rule.
  auto op = make_alpha_op(130);
  auto copy = op->clone();
  EXPECT_EQ(one(*copy, 0xFFFF, 0x0000), 0x7BEF);
}

// A source pixel equal to the destination leaves it unmarked; any other is stored with bit 0x20
// set. Black over the key thus becomes 0x0020, which can be told from an untouched pixel.
TEST(TextMarkOp, MarksOnlyChangedPixels) {
  TextMarkOp op;
  EXPECT_EQ(one(op, 0x1234, 0x1234), 0x1234);
  EXPECT_EQ(one(op, kColorKey, kColorKey), kColorKey);
  EXPECT_EQ(one(op, kColorKey, 0x0000), 0x0020);
  EXPECT_EQ(one(op, 0x0000, 0xFFFF), 0xFFFF);
  EXPECT_EQ(one(op, 0x0000, 0x0001), 0x0021);
}

TEST(SpanOp, ScaledShiftedAndWrappedSpansSampleAsDocumented) {
  const uint16_t src[] = {10, 11, 12, 13, 14, 15};
  CopyOp op;
  std::vector<uint16_t> dst(6, 0);
  // Start and step are in 1/1024 of a pixel. The positions 0.5, 2.0, 3.5 and 5.0 are cut to 0, 2,
  // 3 and 5.
  op.scaled_span(dst.data(), dst.data() + 4, src, 512, 1536);  // 0.5, step 1.5
  EXPECT_EQ(dst, (std::vector<uint16_t>{10, 12, 13, 15, 0, 0}));
  std::fill(dst.begin(), dst.end(), 0);
  op.shifted_span(dst.data(), src, 3, 5, 1);  // (3..7) >> 1
  EXPECT_EQ(dst, (std::vector<uint16_t>{11, 12, 12, 13, 13, 0}));
  std::fill(dst.begin(), dst.end(), 0);
  op.wrapped_span(dst.data(), src, 3, 6, 0, 2, 5);  // 3 4 2 3 4 2
  EXPECT_EQ(dst, (std::vector<uint16_t>{13, 14, 12, 13, 14, 12}));
  std::fill(dst.begin(), dst.end(), 0);
  // Wrapping happens on the unshifted positions, within 4 up to but not including 6. The shift
  // comes last, so 5 and 4 both read source pixel 2.
  AlphaOp(0).wrapped_span(dst.data(), src, 5, 4, 1, 4, 6);  // x 5 4 5 4 -> 2 2 2 2
  EXPECT_EQ(dst, (std::vector<uint16_t>{12, 12, 12, 12, 0, 0}));
}

// The level is rounded to the nearest sixteenth and held between 0 and 16: 7 gives 0, 8 gives 1
// and 248 gives 16. Some steps add a small constant, as at k = 9, where black becomes 0x0861.
TEST(FadeOp, LevelsGiveExactValues) {
  struct Case {
    int level, k;
    uint16_t x, want;
  } cases[] = {
      {128, 8, 0xFFFF, 0x7BEF}, {0, 0, 0xFFFF, 0x0000}, {-20, 0, 0xFFFF, 0x0000},
      {300, 16, 0x1234, 0x1234}, {256, 16, 0xFFFF, 0xFFFF}, {7, 0, 0xFFFF, 0},
      {8, 1, 0xFFFF, 0x0861},    {80, 5, 0xFFFF, 0x39E7 + 0x0861 + 0x0861},
      {248, 16, 0xABCD, 0xABCD}, {240, 15, 0xFFFF, 0xFFFF - 0x0861},
      {192, 12, 0xFFFF, 0xFFFF - 0x39E7}, {144, 9, 0x0000, 0x0861},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    FadeOp op(c.level);
    EXPECT_EQ(op.k(), c.k);
    uint16_t x = c.x;
    op.apply(&x, &x + 1);
    EXPECT_EQ(x, c.want);
  }
}

TEST(FadeOp, EveryLevelScalesEachChannelWithoutCarries) {
  // Full channels fade to about k/16 of themselves and never spill over.
  for (int k = 0; k <= 16; ++k) {
    SCOPED_TRACE(k);
    for (uint32_t x = 0; x <= 0xFFFF; ++x) {
      const uint16_t y = fade_pixel(k, uint16_t(x));
      const int r = x >> 11, g = (x >> 5) & 63, b = x & 31;
      const int yr = y >> 11, yg = (y >> 5) & 63, yb = y & 31;
      // The constant 0x0861 is 1 in red, 3 in green and 1 in blue, which is why a channel may end
      // above its start by that much.
      ASSERT_LE(yr, r + 1);
      ASSERT_LE(yb, b + 1);
      ASSERT_LE(yg, g + 3);
      ASSERT_NEAR(yr, r * k / 16.0, 2.5) << x;
      ASSERT_NEAR(yg, g * k / 16.0, 4.5) << x;
      ASSERT_NEAR(yb, b * k / 16.0, 2.5) << x;
    }
  }
}

// The word loops must equal the one-pixel formula at every start alignment,
// length and for pixels of every value.
TEST(InPlaceOps, TwoPixelWordsEqualOnePixelFormulaAtEveryAlignment) {
  // A fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::vector<uint16_t> buffer(80);
  for (int k = 0; k <= 16; ++k) {
    // k * 16 lies in the middle of the range that rounds to k, so the test reaches each step.
    FadeOp op(k * 16);
    ASSERT_EQ(op.k(), k);
    for (int offset = 0; offset < 4; ++offset) {
      for (int length = 0; length < 20; ++length) {
        SCOPED_TRACE(testing::Message() << "k " << k << " offset " << offset << " length " << length);
        for (auto& p : buffer) p = uint16_t(random());
        std::vector<uint16_t> want = buffer;
        for (int i = offset; i < offset + length; ++i) want[size_t(i)] = fade_pixel(k, want[size_t(i)]);
        op.apply(buffer.data() + offset, buffer.data() + offset + length);
        // The whole buffer is compared, so a word write that spills over either end of the span is
        // caught too. Length 0 must change nothing.
        ASSERT_EQ(buffer, want);
      }
    }
  }
  for (int offset = 0; offset < 4; ++offset) {
    for (int length = 0; length < 12; ++length) {
      SCOPED_TRACE(testing::Message() << "fill offset " << offset << " length " << length);
      std::fill(buffer.begin(), buffer.end(), 0x5555);
      std::vector<uint16_t> want = buffer;
      std::fill(want.begin() + offset, want.begin() + offset + length, 0xF00D);
      FillOp::with_pixel(0xF00D).apply(buffer.data() + offset, buffer.data() + offset + length);
      ASSERT_EQ(buffer, want);
    }
  }
}

TEST(FillOp, UsesTheColourRgb565) {
  // The alpha of the colour plays no part: with alpha 0 the pixel is still the full key colour.
  EXPECT_EQ(FillOp(Rgba{255, 0, 255, 0}).pixel(), kColorKey);
  EXPECT_EQ(FillOp(Rgba{0x12, 0x34, 0x56, 255}).pixel(), rgb565(0x12, 0x34, 0x56));
}

}  // namespace
}  // namespace teldora
