/*
 * Checks how one axis of a nine-part picture is split into a start, a repeated middle and an end,
 * and how pictures cut that way land on a surface. The plan cases compare make_nine_plan with
 * hand-worked numbers for a single axis. The drawing cases put a PictureRef onto a tiny target and
 * compare all its pixels afterwards. Targets begin with a known fill, so a pixel left alone can be
 * told from one that was drawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/alpha_op.h"
#include "gfx/clip_scope.h"
#include "gfx/copy_op.h"
#include "gfx/nine_plan.h"
#include "gfx/picture_ref.h"
#include "gfx/pixel.h"
#include "test_pixels.h"

namespace teldora {
namespace {

using Pixels = std::vector<uint16_t>;

// Arguments follow the order of the table rows below. In each row start + middle + end equals
// size, since the plan describes just the visible part.
NinePlan plan(int32_t pos, int32_t size, int32_t start, int32_t middle, int32_t end,
              int32_t start_src, int32_t end_src, int32_t phase) {
  NinePlan p;
  p.pos = pos;
  p.size = size;
  p.start = start;
  p.middle = middle;
  p.end = end;
  p.start_src = start_src;
  p.end_src = end_src;
  p.phase = phase;
  return p;
}

// When the fixed parts do not fit, one pixel is kept for the middle and the rest is shared, the
// odd one going to the start. Size 8 leaves 7, split into 4 and 3, and the end then reads from 10
// - 3 = 7.
TEST(NinePlan, SharesAndClipsTheFixedParts) {
  struct Case {
    const char* name;
    // The visible range is in the same coordinates as pos, not relative to it. In the last case
    // the middle spans 14 to 26, so a range of 15 to 27 leaves 11 pixels of it with phase (15 -
    // 14) % 2 = 1.
    int32_t pos, size, vis_start, vis_end;
    NinePlan want;
  } cases[] = {
      // corners of 4, a middle strip of 2 (p = 0, 4, 6, 10)
      {"size 20", 0, 20, 0, 20, plan(0, 20, 4, 12, 4, 0, 6, 0)},
      {"size 7", 0, 7, 0, 7, plan(0, 7, 3, 1, 3, 0, 7, 0)},
      {"size 8", 0, 8, 0, 8, plan(0, 8, 4, 1, 3, 0, 7, 0)},
      {"size 2", 0, 2, 0, 2, plan(0, 2, 1, 1, 0, 0, 10, 0)},
      {"left clip 9", 0, 20, 9, 20, plan(9, 11, 0, 7, 4, 0, 6, 1)},
      {"left clip 2", 0, 20, 2, 20, plan(2, 18, 2, 12, 4, 2, 6, 0)},
      {"left clip 17", 0, 20, 17, 20, plan(17, 3, 0, 0, 3, 0, 7, 0)},
      {"right clip 3", 0, 20, 0, 17, plan(0, 17, 4, 12, 1, 0, 6, 0)},
      {"right clip 10", 0, 20, 0, 10, plan(0, 10, 4, 6, 0, 0, 6, 0)},
      {"right clip 18", 0, 20, 0, 2, plan(0, 2, 2, 0, 0, 0, 6, 0)},
      {"both clips", 10, 20, 15, 27, plan(15, 12, 0, 11, 1, 0, 6, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(make_nine_plan(c.pos, c.size, 0, 4, 6, 10, c.vis_start, c.vis_end), c.want);
  }
}

// A 5 x 1 picture: corners of 2 (1 2 | 4 5), a middle strip of one pixel (3).
std::shared_ptr<Picture> strip_picture() {
  auto bitmap = create_bitmap(5, 1);
  // Values start at 1, so a 0 in a result means that nothing was drawn there.
  for (int x = 0; x < 5; ++x) bitmap->at(x, 0) = uint16_t(x + 1);
  return std::make_shared<Picture>(u"strip", std::move(bitmap));
}

TEST(PictureRef, DrawsCornersAndTilesTheMiddle) {
  // Across, 7 pixels less two corners of 2 leave 3 for the middle. Down, the corners have no
  // height and the one-row middle repeats over both rows.
  PictureRef ref(strip_picture(), {0, 0}, {2, 0}, {3, 1}, {5, 1}, 0, false);
  RenderSurface target = test::surface_of(8, 2, {}, 0);
  ref.draw(target, {0, 0}, {7, 2}, CopyOp());
  EXPECT_EQ(test::pixels_of(target), (Pixels{1, 2, 3, 3, 3, 4, 5, 0,  //
                                             1, 2, 3, 3, 3, 4, 5, 0}));
}

TEST(PictureRef, ScaledPictureRepeatsPixelsAndKeepsPhaseWhenClipped) {
  // At shift 1 every source pixel covers two; points are doubled.
  PictureRef ref(strip_picture(), {0, 0}, {4, 0}, {6, 2}, {10, 2}, 1, false);
  RenderSurface target = test::surface_of(6, 1, {}, 0);
  // Starting at -3 skips three doubled positions, so the first visible one is 3 and reads source
  // pixel 3 >> 1 = 1, whose value is 2.
  ref.draw(target, {-3, 0}, {9, 1}, CopyOp());
  // Full row would be 1 1 2 2 3 4 4 5 5 at size 9 (start 4, middle 1, end 4).
  EXPECT_EQ(test::pixels_of(target), (Pixels{2, 3, 4, 4, 5, 5}));
}

TEST(PictureRef, PlaceholderAndWholeReferences) {
  PictureRef none;
  EXPECT_EQ(none.picture, placeholder_picture());
  EXPECT_EQ(none.picture->size(), Point(1, 1));
  RenderSurface target = test::surface_of(2, 2, {}, 9);
  none.draw(target, {0, 0}, {2, 2}, CopyOp());  // all points 0: nothing to draw
  EXPECT_EQ(test::pixels_of(target), Pixels(4, 9));

  // With p2 equal to p3 there is no end part to draw.
  PictureRef whole = PictureRef::whole(placeholder_picture());
  EXPECT_EQ(whole.p2, Point(1, 1));
  EXPECT_EQ(whole.p3, Point(1, 1));
  whole.draw(target, {0, 0}, {2, 2}, CopyOp());  // the 1 x 1 middle is tiled
  EXPECT_EQ(test::pixels_of(target), Pixels(4, 0));
}

TEST(PictureRef, EmptyStripAndBrokenPointsStayInsideTheBitmap) {
  auto picture = strip_picture();
  RenderSurface target = test::surface_of(7, 1, {}, 9);
  // p1 = p2: the middle part has nothing to repeat and is left alone.
  PictureRef(picture, {0, 0}, {2, 0}, {2, 1}, {4, 1}, 0, false).draw(target, {0, 0}, {7, 1}, CopyOp());
  EXPECT_EQ(test::pixels_of(target), (Pixels{1, 2, 9, 9, 9, 3, 4}));

  // Points beyond the bitmap or out of order are moved into it.
  RenderSurface other = test::surface_of(7, 1, {}, 9);
  PictureRef(picture, {-5, -5}, {3, -1}, {1, 7}, {99, 99}, 0, false)
      .draw(other, {0, 0}, {7, 1}, CopyOp());
  // Across: 0, 3, 3, 5 (an empty strip); down: 0, 0, 1, 1.
  EXPECT_EQ(test::pixels_of(other), (Pixels{1, 2, 3, 9, 9, 4, 5}));
}

TEST(PictureRef, DrawsThroughTheOperationAndTheClip) {
  auto bitmap = create_bitmap(2, 1);
  bitmap->at(0, 0) = kColorKey;
  bitmap->at(1, 0) = 0x1234;
  // Tiled over 4 columns this gives key, 0x1234, key, 0x1234. The key keeps the 9 beneath it, and
  // the clip ends before column 3, so the second 0x1234 is not drawn.
  PictureRef ref = PictureRef::whole(std::make_shared<Picture>(u"", std::move(bitmap)));
  RenderSurface target = test::surface_of(4, 1, {}, 9);
  ClipScope scope(target, {0, 0}, {3, 1});
  ref.draw(target, {0, 0}, {4, 1}, *make_alpha_op(0));
  EXPECT_EQ(test::pixels_of(target), (Pixels{9, 0x1234, 9, 9}));
}

}  // namespace
}  // namespace teldora
