/*
 * Loads the built gallery skin at three screen sizes and checks the finished layout by geometry
 * alone, without drawing. Each case loads the skin at its own dpi, lays the tree out to the
 * screen, walks it to see that nothing sticks out, and then compares the items of the sheet in
 * pairs.
 */
#include <gtest/gtest.h>

#include "ui_test_util.h"

namespace teldora {
namespace {

using test::UiTest;

// Half-open: x1 and y1 are the first pixel past the rectangle.
struct Rect {
  int32_t x0, y0, x1, y1;
};
Rect rect_of(const Element& e) { return {e.x(), e.y(), e.x() + e.w(), e.y() + e.h()}; }
// The strict comparisons let neighbours touch: 0..10 and 10..20 do not overlap, as 10 < 10 is
// false.
bool overlap(const Rect& a, const Rect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

void check_inside(const Element& e, Point screen) {
  const Rect r = rect_of(e);
  EXPECT_GE(r.x0, 0) << "id " << e.id().size();
  EXPECT_GE(r.y0, 0);
  EXPECT_LE(r.x1, screen.x);
  EXPECT_LE(r.y1, screen.y);
  // No parent offset is added on the way down, as positions are already relative to the screen.
  for (const auto& c : e.children()) check_inside(*c, screen);
}

// The gallery at the three screens it is looked at on: nothing outside the
// screen, the sheet's items apart from each other and below the title bar.
TEST_F(UiTest, GalleryFitsItsScreens) {
  struct Case {
    int32_t w, h, dpi;
  };
  for (const Case c : {Case{240, 320, 96}, Case{320, 240, 96}, Case{480, 800, 192}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.dpi);
    LoadedSkin gallery;
    ASSERT_TRUE(gallery.load_skin(from_utf8(TELDORA_BIN_DIR) + u"/gallery/gallery.skin", c.dpi));
    Element root;
    ASSERT_TRUE(root.load_from_named_node(gallery, u"Gallery"));
    test::layout(root, {c.w, c.h});
    check_inside(root, {c.w, c.h});

    Element* sheet = root.find_descendant(u"sheet");
    Element* title = root.find_descendant(u"title_bar");
    ASSERT_TRUE(sheet && title);
    // 96 dpi gives 1 and 192 gives 2, so the sheet is 480 x 440 on the large screen and fills its
    // width exactly.
    const int32_t scale = c.dpi / 96;
    EXPECT_EQ(sheet->size(), Point(240 * scale, 220 * scale));
    EXPECT_GE(sheet->y(), title->y() + title->h());
    const auto& items = sheet->children();
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_GT(items[i]->w(), 0);
      EXPECT_GT(items[i]->h(), 0);
      for (size_t j = i + 1; j < items.size(); ++j)
        EXPECT_FALSE(overlap(rect_of(*items[i]), rect_of(*items[j])))
            << "items " << i << " and " << j;
    }
    // Every kind of this tree is there.
    for (const char16_t* id : {u"fill_0", u"nine_large", u"text_left", u"text_bottom", u"wrapped",
                               u"cut", u"grown", u"rich", u"call", u"show:anim_flip", u"anim_flip"})
      EXPECT_TRUE(root.find_descendant(id)) << std::u16string(id).size();
  }
}

}  // namespace
}  // namespace teldora
