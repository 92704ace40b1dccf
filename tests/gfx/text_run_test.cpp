// The laid-out lines that draw_text keeps between draws: bounded by bytes,
// the least recently used going first, dropped with their font, and never
// mistaken for another font's.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "gfx/font_engine.h"
#include "gfx/pixel.h"
#include "gfx/text_drawing.h"
#include "gfx/text_run.h"
#include "test_pixels.h"

namespace teldora {
namespace {

// The cache is a single instance shared by all tests in the process, so each test starts with it
// empty and puts the former budget back afterwards. The headless rasterizer is installed before
// any font is made.
class TextRunCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    set_font_rasterizer(make_headless_rasterizer());
    m_budget = cache().budget();
    std::lock_guard<std::mutex> lock(cache().mutex());
    cache().clear();
  }
  void TearDown() override {
    std::lock_guard<std::mutex> lock(cache().mutex());
    cache().set_budget(m_budget);
  }
  static TextRunCache& cache() { return TextRunCache::instance(); }
  static FontRef font_of_size(int size) {
    FontDescription description;
    description.size = size;
    return make_font(description);
  }
  // Looks a line up by the font's serial number, a width of -1 and the text. The -1 stands for
  // lines that were not shortened, which is how draw() below lays them out.
  static bool kept(const FontRef& font, std::u16string_view text) {
    std::lock_guard<std::mutex> lock(cache().mutex());
    return cache().find(font->serial(), -1, text) != nullptr;
  }
  // The last argument turns shortening off, so the box's width does not become part of the key.
  static void draw(const FontRef& font, RenderSurface& s, std::u16string_view text) {
    draw_text(font, s, Rgba{255, 255, 255, 255}, text, {0, 0}, s.size(), HAlign::Left, VAlign::Top, false);
  }
  size_t m_budget = 0;
};

TEST_F(TextRunCacheTest, StaysWithinItsBudgetDroppingTheLeastRecentlyUsed) {
  {
    std::lock_guard<std::mutex> lock(cache().mutex());
    // 262144 bytes, little enough for the 2000 lines below to push older ones out.
    cache().set_budget(256 << 10);
  }
  FontRef font = font_of_size(12);
  RenderSurface s = test::surface_of(400, 20, {});
  draw(font, s, u"first");
  for (int i = 0; i < 2000; ++i) {
    // The last character, 0x400 + i, differs in each round, so no two of these lines share an
    // entry.
    draw(font, s, u"text number " + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(size_t(i % 7), u'x') +
                      std::u16string(1, char16_t(0x400 + i)));
    draw(font, s, u"first");  // used again and again, so it stays
  }
  EXPECT_LE(cache().bytes(), size_t(256 << 10));
  // Some entries must survive: emptying the whole cache when it is full would keep the budget but
  // fail here.
  EXPECT_GT(cache().size(), 10u);
  EXPECT_TRUE(kept(font, u"first"));
  EXPECT_FALSE(kept(font, u"text number A\u0400"));
  // Rebuilds the line of the last round, i = 1999: the letter X, four x and the character 0x400 +
  // 1999. Being the newest, it must still be there.
  EXPECT_TRUE(kept(font, u"text number " + std::u16string(1, char16_t(u'A' + 1999 % 26)) +
                             std::u16string(size_t(1999 % 7), u'x') + std::u16string(1, char16_t(0x400 + 1999))));
}

TEST_F(TextRunCacheTest, AFontTakesItsRunsAlongWhenItGoes) {
  FontRef stays = font_of_size(12);
  // Same description, yet a font of its own: Anna is kept once for each of the two, which makes
  // three entries with Bert.
  FontRef goes = font_of_size(12);
  RenderSurface s = test::surface_of(200, 20, {});
  draw(stays, s, u"Anna");
  draw(goes, s, u"Anna");
  draw(goes, s, u"Bert");
  EXPECT_EQ(cache().size(), 3u);
  // Dropping the last reference destroys the font, and its two lines leave the cache with it.
  goes.reset();
  EXPECT_EQ(cache().size(), 1u);
  EXPECT_TRUE(kept(stays, u"Anna"));
}

TEST_F(TextRunCacheTest, ANewFontNeverDrawsAnOldFontsLine) {
  // The second font may well be made where the first one was.
  RenderSurface s = test::surface_of(60, 20, {}, 0x1234);
  // The font is a temporary that dies at the end of this statement, so the next one may get the
  // same address. The serial number in the key still tells them apart.
  draw(font_of_size(5), s, u"AB");
  s = test::surface_of(60, 20, {}, 0x1234);
  draw(font_of_size(10), s, u"AB");
  RenderSurface fresh = test::surface_of(60, 20, {}, 0x1234);
  {
    std::lock_guard<std::mutex> lock(cache().mutex());
    // With the cache emptied, the next draw has to lay the line out anew and gives the picture to
    // compare with.
    cache().clear();
  }
  draw(font_of_size(10), fresh, u"AB");
  EXPECT_EQ(test::pixels_of(s), test::pixels_of(fresh));
  // Shortened lines are kept by the box's width too.
  FontRef font = font_of_size(5);
  // Both surfaces have the same size and fill, so a difference can come just from the box widths
  // of 14 and 9. Had the second draw reused the first line, the pixels would match.
  RenderSurface wide = test::surface_of(14, 1, {}, 0x1234), narrow = test::surface_of(14, 1, {}, 0x1234);
  draw_text(font, wide, Rgba{255, 255, 255, 255}, u"ABCDEFG", {0, 0}, {14, 7}, HAlign::Left, VAlign::Top, true);
  draw_text(font, narrow, Rgba{255, 255, 255, 255}, u"ABCDEFG", {0, 0}, {9, 7}, HAlign::Left, VAlign::Top, true);
  EXPECT_NE(test::pixels_of(wide), test::pixels_of(narrow));
}

}  // namespace
}  // namespace teldora
