/*
 * Exercises the rectangle drawing functions on surfaces of a few pixels: in-place operations
 * through apply_rect, and copies through blit, blit_rect and blit_scaled. Each call is given a
 * position that may lie partly or wholly outside the target, and the whole target is compared
 * afterwards, so stray writes show up as well as missing ones. The clip held by the surface limits
 * the drawing, while the operation passed in decides what happens to each pixel that remains.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/alpha_op.h"
#include "gfx/clip_scope.h"
#include "gfx/copy_op.h"
#include "gfx/fade_op.h"
#include "gfx/fill_op.h"
#include "gfx/pixel.h"
#include "gfx/rect_ops.h"
#include "test_pixels.h"

namespace teldora {
namespace {

using test::pixels_of;
using test::surface_of;
using Pixels = std::vector<uint16_t>;

TEST(ApplyRect, ClipsToTheClippingRectangle) {
  struct Case {
    // Position and size may be negative or extreme. A size of zero or less draws nothing, and
    // INT32_MIN + INT32_MAX ends at -1, just left of the surface, while -2 + INT32_MAX still
    // covers all of it.
    Point pos, size;
    Pixels want;
  } cases[] = {
      {{0, 0}, {2, 2}, {1, 1, 0, 1, 1, 0}},
      {{-1, 1}, {3, 5}, {0, 0, 0, 1, 1, 0}},
      {{2, -3}, {9, 4}, {0, 0, 1, 0, 0, 0}},
      {{0, 0}, {0, 2}, {0, 0, 0, 0, 0, 0}},
      {{0, 0}, {-2, 2}, {0, 0, 0, 0, 0, 0}},
      {{3, 0}, {2, 2}, {0, 0, 0, 0, 0, 0}},
      {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {0, 0, 0, 0, 0, 0}},
      {{-2, -2}, {INT32_MAX, INT32_MAX}, {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << " " << c.size.x << "," << c.size.y);
    RenderSurface surface = surface_of(3, 2, {}, 0);
    apply_rect(surface, c.pos, c.size, FillOp::with_pixel(1));
    EXPECT_EQ(pixels_of(surface), c.want);
  }
}

TEST(ApplyRect, FadeOnlyInsideTheClip) {
  RenderSurface surface = surface_of(3, 1, {}, 0xFFFF);
  // The clip reaches past the surface and is cut to columns 1 and 2. Column 0 keeps 0xFFFF, and
  // the others fade to one half, 0x7BEF.
  ClipScope scope(surface, {1, 0}, {5, 5});
  apply_rect(surface, {0, 0}, {3, 1}, FadeOp(128));
  EXPECT_EQ(pixels_of(surface), (Pixels{0xFFFF, 0x7BEF, 0x7BEF}));
}

TEST(Blit, PlacesAndClipsTheSource) {
  // Source 3 x 2: 1 2 3 / 4 5 6, onto a 4 x 3 surface of zeros.
  struct Case {
    // A negative position drops the leading source pixels instead of moving them: at (-1, -1) the
    // first target pixel is source (1, 1), which is 5. At -3 the source ends exactly where the
    // target starts, so nothing is drawn.
    Point pos;
    Pixels want;
  } cases[] = {
      {{0, 0}, {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}},
      {{1, 1}, {0, 0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6}},
      {{-1, -1}, {5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{-2, 0}, {3, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0}},
      {{2, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
      {{-3, 0}, Pixels(12, 0)},
      {{4, 0}, Pixels(12, 0)},
      {{0, 3}, Pixels(12, 0)},
  };
  const RenderSurface source = surface_of(3, 2, {1, 2, 3, 4, 5, 6});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y);
    // A fresh target for each case keeps one placement from hiding another.
    RenderSurface target = surface_of(4, 3, {}, 0);
    blit(source, target, c.pos, CopyOp());
    EXPECT_EQ(pixels_of(target), c.want);
  }
}

TEST(Blit, HonoursTheClipAndTheOperation) {
  const RenderSurface source = surface_of(3, 1, {kColorKey, 0x1234, kColorKey});
  RenderSurface target = surface_of(4, 1, {}, 9);
  {
    // The scope is closed before the pixels are compared, so the next one starts from the full
    // surface again.
    ClipScope scope(target, {0, 0}, {2, 1});
    blit(source, target, {0, 0}, *make_alpha_op(0));
  }
  EXPECT_EQ(pixels_of(target), (Pixels{9, 0x1234, 9, 9}));
  {
    // A clip of zero width stops the copy. Without it the source would cover columns 1 to 3 and
    // put 0x1234 into column 2.
    ClipScope empty(target, {1, 0}, {0, 1});
    blit(source, target, {1, 0}, CopyOp());
  }
  EXPECT_EQ(pixels_of(target), (Pixels{9, 0x1234, 9, 9}));
  RenderSurface no_bitmap;
  blit(no_bitmap, target, {0, 0}, CopyOp());
  EXPECT_EQ(pixels_of(target), (Pixels{9, 0x1234, 9, 9}));
}

TEST(BlitRect, CopiesAPartCutAtTheSourceEdges) {
  const RenderSurface source = surface_of(3, 2, {1, 2, 3, 4, 5, 6});
  RenderSurface target = surface_of(3, 2, {}, 0);
  // The 5 x 5 request from (1, 1) is cut to the 2 x 1 pixels the source has there, 5 and 6.
  blit_rect(*source.target(), {1, 1}, {5, 5}, target, {0, 0}, CopyOp());
  EXPECT_EQ(pixels_of(target), (Pixels{5, 6, 0, 0, 0, 0}));
  // A source corner left of the bitmap drops the whole copy. It is not moved to column 0, which
  // would have brought in a 1 and a 4.
  blit_rect(*source.target(), {-1, 0}, {2, 2}, target, {0, 0}, CopyOp());
  blit_rect(*source.target(), {3, 0}, {2, 2}, target, {0, 0}, CopyOp());
  EXPECT_EQ(pixels_of(target), (Pixels{5, 6, 0, 0, 0, 0}));
}

TEST(BlitScaled, SamplesNearestByTruncation) {
  Pixels src(100);
  // The values stay below 100, so the 0xFFFF fill of the targets cannot be taken for a sampled
  // pixel.
  for (int i = 0; i < 100; ++i) src[size_t(i)] = uint16_t(i);  // value = 10 * row + column
  const RenderSurface source = surface_of(10, 10, src);

  RenderSurface small = surface_of(5, 5, {}, 0xFFFF);
  blit_scaled(source, small, {0, 0}, {5, 5}, CopyOp());
  Pixels want_small;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) want_small.push_back(uint16_t(20 * y + 2 * x));
  EXPECT_EQ(pixels_of(small), want_small);

  RenderSurface big = surface_of(20, 20, {}, 0xFFFF);
  blit_scaled(source, big, {0, 0}, {20, 20}, CopyOp());
  Pixels want_big;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) want_big.push_back(uint16_t(10 * (y / 2) + x / 2));
  EXPECT_EQ(pixels_of(big), want_big);

  // Clipped on the left and top: the sampling keeps its phase.
  RenderSurface clipped = surface_of(3, 2, {}, 0xFFFF);
  // Target column 0 is column 4 of the full 20-wide image and samples source column 4 / 2 = 2. Row
  // 0 is image row 2 and samples source row 1, giving 12.
  blit_scaled(source, clipped, {-4, -2}, {20, 20}, CopyOp());
  EXPECT_EQ(pixels_of(clipped), (Pixels{12, 12, 13, 12, 12, 13}));

  RenderSurface untouched = surface_of(2, 2, {}, 7);
  // An empty size, a start at the right edge and an end exactly at the left edge each leave the
  // target alone.
  blit_scaled(source, untouched, {0, 0}, {0, 5}, CopyOp());
  blit_scaled(source, untouched, {2, 0}, {5, 5}, CopyOp());
  blit_scaled(source, untouched, {-5, 0}, {5, 5}, CopyOp());
  EXPECT_EQ(pixels_of(untouched), Pixels(4, 7));
}

}  // namespace
}  // namespace teldora
