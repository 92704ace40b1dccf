/*
 * Covers the storage under the drawing code: bitmap layout, the surface that owns or borrows a
 * bitmap, and the clip rectangle kept with it. A surface allocates in recreate, which also resets
 * the clip to the full size and updates a running count of allocated pixels. ClipScope narrows the
 * clip for its lifetime and puts the former one back when it ends, so scopes must end in reverse
 * order and the bitmap must not change size meanwhile.
 */
#include <gtest/gtest.h>

#include "gfx/bitmap16.h"
#include "gfx/clip_scope.h"
#include "gfx/copy_op.h"
#include "gfx/fill_op.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "foundation/log.h"
#include "test_pixels.h"

namespace teldora {
namespace {

TEST(Bitmap16, PitchRoundsRowsUpToFourBytes) {
  struct Case {
    int width;
    // A pixel takes 2 bytes and a row is rounded up to a multiple of 4, so width 3 needs 6 bytes
    // and gets 8. The padding is not part of the width.
    int pitch;
  } cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 8}, {4, 8}, {5, 12}, {480, 960}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(Bitmap16::pitch_for(c.width), c.pitch);
    auto bitmap = create_bitmap(c.width, 2);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pitch(), c.pitch);
  }
}

TEST(Bitmap16, RefusesNegativeAndHugeSides) {
  EXPECT_FALSE(create_bitmap(-1, 4));
  EXPECT_FALSE(create_bitmap(4, -1));
  EXPECT_FALSE(create_bitmap(Bitmap16::kMaxSide + 1, 1));
  EXPECT_FALSE(create_bitmap(1, Bitmap16::kMaxSide + 1));
  EXPECT_FALSE(create_cleared_bitmap(INT32_MAX, INT32_MAX));
  // Zero sides are accepted, unlike negative ones: the result is a valid bitmap object whose pixel
  // pointer is null.
  auto empty = create_bitmap(0, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->pixels(), nullptr);
}

TEST(RenderSurface, RecreateAllocatesOnceAndCountsPixels) {
  // The count is shared by all surfaces, so the test works with differences from this starting
  // value.
  const int64_t before = allocated_pixels();
  RenderSurface surface;
  EXPECT_EQ(surface.size(), Point(0, 0));
  EXPECT_FALSE(surface.recreate({0, 0}));

  // The result tells whether the bitmap was replaced. The count grows by 3 * 2 = 6 pixels,
  // although the padded rows take up 8.
  EXPECT_TRUE(surface.recreate({3, 2}));
  EXPECT_EQ(surface.target()->pitch(), 8);
  EXPECT_EQ(surface.clip_min(), Point(0, 0));
  EXPECT_EQ(surface.clip_max(), Point(3, 2));
  EXPECT_EQ(allocated_pixels(), before + 6);
  const Bitmap16* first = surface.target();

  // Asking for the present size keeps the bitmap, so pointers to it stay valid.
  EXPECT_FALSE(surface.recreate({3, 2}));
  EXPECT_EQ(surface.target(), first);
  EXPECT_EQ(allocated_pixels(), before + 6);

  EXPECT_TRUE(surface.recreate({0, 0}));
  EXPECT_EQ(surface.size(), Point(0, 0));
  EXPECT_EQ(allocated_pixels(), before);

  EXPECT_TRUE(surface.recreate({4, 4}));
  EXPECT_EQ(allocated_pixels(), before + 16);
  {
    // Moving hands over the bitmap and leaves the old surface at size 0 x 0. The pixels are
    // released once, when the new owner goes.
    RenderSurface moved = std::move(surface);
    EXPECT_EQ(moved.size(), Point(4, 4));
    EXPECT_EQ(surface.size(), Point(0, 0));
  }
  EXPECT_EQ(allocated_pixels(), before);
}

TEST(RenderSurface, ViewDrawsIntoForeignPixelsAndCountsNothing) {
  // Two rows of 4 pixels, the fourth in each being padding.
  uint16_t pixels[2 * 4] = {};  // pitch 8 for a width of 3
  Bitmap16 bitmap(pixels, 3, 2, 8);
  const int64_t before = allocated_pixels();
  {
    RenderSurface view = RenderSurface::view(bitmap);
    EXPECT_EQ(view.clip_max(), Point(3, 2));
    apply_rect(view, {0, 0}, {3, 2}, FillOp::with_pixel(0x1234));
    // Resizing a view gives it a bitmap of its own; the viewed one is not
    // subtracted from the count.
    EXPECT_TRUE(view.recreate({2, 2}));
    EXPECT_EQ(allocated_pixels(), before + 4);
  }
  EXPECT_EQ(allocated_pixels(), before);
  EXPECT_EQ(pixels[0], 0x1234);
  EXPECT_EQ(pixels[2], 0x1234);
  EXPECT_EQ(pixels[3], 0);  // padding untouched
  EXPECT_EQ(pixels[4], 0x1234);
}

TEST(RenderSurface, ClipToClampsToTheBitmap) {
  struct Case {
    // Both corners are first held inside the 4 x 3 bitmap. If the result is empty or reversed on
    // either axis, the maximum is set to the minimum on both: (2, 1) to (2, 3) has no width, so
    // its height goes as well.
    Point min, max, want_min, want_max;
  } cases[] = {
      {{1, 1}, {3, 2}, {1, 1}, {3, 2}},
      {{-5, -5}, {50, 50}, {0, 0}, {4, 3}},
      {{2, 1}, {2, 3}, {2, 1}, {2, 1}},       // empty: width 0
      {{10, 10}, {20, 20}, {4, 3}, {4, 3}},   // beyond: empty at the clamped corner
      {{3, 2}, {1, 1}, {3, 2}, {3, 2}},       // reversed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min.x << "," << c.min.y << " " << c.max.x << "," << c.max.y);
    RenderSurface surface({4, 3});
    clip_to(surface, c.min, c.max);
    EXPECT_EQ(surface.clip_min(), c.want_min);
    EXPECT_EQ(surface.clip_max(), c.want_max);
  }
}

TEST(ClipScope, OutsideScopeDrawsNothingAndRestores) {
  RenderSurface surface = test::surface_of(3, 2, {}, 7);
  {
    // The scope takes a position and a size, not two corners. This one lies wholly outside,
    // leaving an empty clip under which drawing changes nothing.
    ClipScope scope(surface, {10, 10}, {5, 5});
    EXPECT_EQ(surface.clip_depth(), 1);
    EXPECT_TRUE(surface.clip_empty());
    apply_rect(surface, {0, 0}, {3, 2}, FillOp::with_pixel(1));
  }
  EXPECT_EQ(surface.clip_depth(), 0);
  EXPECT_EQ(surface.clip_min(), Point(0, 0));
  EXPECT_EQ(surface.clip_max(), Point(3, 2));
  EXPECT_EQ(test::pixels_of(surface), std::vector<uint16_t>(6, 7));
}

TEST(ClipScope, NestedScopesIntersectAndUnwind) {
  RenderSurface surface = test::surface_of(4, 4, {}, 0);
  {
    ClipScope outer(surface, {1, 0}, {3, 3});  // [1,4) x [0,3)
    {
      // The inner scope can shrink the outer one but not widen it. The intersection is [1,3) x
      // [1,3), the four pixels that become 5 even though the fill asks for far more.
      ClipScope inner(surface, {0, 1}, {3, 10});  // [0,3) x [1,11)
      EXPECT_EQ(surface.clip_depth(), 2);
      EXPECT_EQ(surface.clip_min(), Point(1, 1));
      EXPECT_EQ(surface.clip_max(), Point(3, 3));
      apply_rect(surface, {-10, -10}, {100, 100}, FillOp::with_pixel(5));
    }
    EXPECT_EQ(surface.clip_min(), Point(1, 0));
    EXPECT_EQ(surface.clip_max(), Point(4, 3));
  }
  EXPECT_EQ(test::pixels_of(surface), (std::vector<uint16_t>{
                                          0, 0, 0, 0,  //
                                          0, 5, 5, 0,  //
                                          0, 5, 5, 0,  //
                                          0, 0, 0, 0}));
}

// A default surface has no bitmap, and both sides of a blit must cope with that without creating
// one.
TEST(RenderSurface, DrawingWithoutBitmapTouchesNothing) {
  RenderSurface empty;
  RenderSurface source = test::surface_of(2, 2, {}, 3);
  apply_rect(empty, {0, 0}, {10, 10}, FillOp::with_pixel(1));
  blit(source, empty, {0, 0}, CopyOp());
  EXPECT_EQ(empty.target(), nullptr);
  EXPECT_EQ(empty.size(), Point(0, 0));
  // Nor is the source touched by a blit into nothing.
  EXPECT_EQ(test::pixels_of(source), (std::vector<uint16_t>{3, 3, 3, 3}));
  // A surface without a bitmap as the source leaves the target as it was.
  RenderSurface target = test::surface_of(2, 2, {}, 5);
  blit(empty, target, {0, 0}, CopyOp());
  EXPECT_EQ(test::pixels_of(target), (std::vector<uint16_t>{5, 5, 5, 5}));
}

using RenderSurfaceDeathTest = testing::Test;

// A resize under an active scope ends the process, because the scope would afterwards restore
// bounds that belong to the old bitmap. The statement runs in a child process, which must leave
// with the fatal exit code and print the message.
TEST(RenderSurfaceDeathTest, ResizeInsideClipIsFatal) {
  EXPECT_EXIT(
      {
        RenderSurface surface({4, 4});
        ClipScope scope(surface, {0, 0}, {2, 2});
        surface.recreate({8, 8});
      },
      testing::ExitedWithCode(kFatalExitCode),
      "Gluck: Clip is in effect, cannot resize @ RenderSurface::recreate");
}

}  // namespace
}  // namespace teldora
