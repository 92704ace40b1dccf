/*
 * Checks an image element in two ways: the size it takes from its picture when it grows, and the
 * pixels it paints when the picture is stretched over a larger box. The second part also checks
 * which picture changes make the tree dirty.
 */
#include <gtest/gtest.h>

#include "gfx/picture.h"
#include "ui/image_element.h"
#include "ui_test_util.h"

namespace teldora {
namespace {

using test::UiTest;
using test::add;
using test::pin;

TEST_F(UiTest, GrowingImageTakesItsPictureSize) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    LoadedSkin loaded;
    ASSERT_TRUE(loaded.load_skin(test::test_skin_path(), dpi));
    Element root;
    ASSERT_TRUE(root.load_from_named_node(loaded, u"Grow"));
    test::layout(root, {300, 300});
    Element* image = root.find_descendant(u"image");
    ASSERT_TRUE(image);
    const int32_t scale = dpi / 96;
    // Sizes follow the dpi: the image is 40 x 30 at 96 and 80 x 60 at 192. The parent keeps its
    // own size.
    EXPECT_EQ(image->size(), Point(40 * scale, 30 * scale));
    EXPECT_EQ(image->parent()->size(), Point(100 * scale, 100 * scale));
  }
}

// A 3 × 3 picture (corners 1-4, edges 5-8, centre 9) drawn into 5 × 4: the
// corners keep their size, edges and centre repeat.
TEST_F(UiTest, ImageFillsItsRectangleAsANinePartPicture) {
  auto bitmap = create_bitmap(3, 3);
  const uint16_t values[9] = {1, 5, 2, 6, 9, 7, 3, 8, 4};
  // Filled row by row: i = 3 lands at column 0, row 1, so the value 6 is the left edge.
  for (int32_t i = 0; i < 9; ++i) bitmap->at(i % 3, i / 3) = values[i];
  auto picture = std::make_shared<Picture>(u"", std::move(bitmap));
  // The cuts at 0, 1, 2 and 3 on both axes make each of the nine parts one pixel.
  const PictureRef ref(picture, {0, 0}, {1, 1}, {2, 2}, {3, 3}, 0, false);

  Element root;
  auto* image = add(root, std::make_unique<ImageElement>());
  // Leaves a border one pixel wide in the 7 x 6 target, where painting outside the box would show.
  pin(*image, {1, 1}, {5, 4});
  image->set_picture(ref);
  test::layout(root, {7, 6});
  RenderSurface target({7, 6});
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 7; ++x) target.target()->at(x, y) = 0;
  root.draw_element(target, {0, 0});
  const uint16_t expected[4][5] = {
      {1, 5, 5, 5, 2}, {6, 9, 9, 9, 7}, {6, 9, 9, 9, 7}, {3, 8, 8, 8, 4}};
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(target.target()->at(x + 1, y + 1), expected[y][x]) << x << "," << y;
  EXPECT_EQ(target.target()->at(0, 0), 0);
  EXPECT_EQ(target.target()->at(6, 5), 0);

  // The same picture again changes nothing; another marks the tree dirty.
  ASSERT_FALSE(root.dirty());
  image->set_picture(ref);
  EXPECT_FALSE(root.dirty());
  // Taking the picture away calls for a repaint but not for a new layout.
  image->set_picture(PictureRef());
  EXPECT_TRUE(root.dirty());
  EXPECT_FALSE(root.layout_pending());
}

}  // namespace
}  // namespace teldora
