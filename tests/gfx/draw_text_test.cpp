/*
 * Draws short strings with box-shaped glyphs into surfaces a few pixels in size and compares the
 * pixels exactly. The fixture installs the headless rasterizer and makes a plain and an underlined
 * font before each test. Most tests fill a surface with one known colour, call draw_text, then
 * turn the bitmap into rows of characters with picture(), so a misplaced, clipped or wrongly
 * coloured pixel shows up in the string comparison. The colour key test also blits its result onto
 * a second surface, to check that the marked text survives translucent drawing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/alpha_op.h"
#include "gfx/clip_scope.h"
#include "gfx/font_engine.h"
#include "gfx/pixel.h"
#include "gfx/rect_ops.h"
#include "gfx/text_drawing.h"
#include "test_pixels.h"

namespace teldora {
namespace {

// With the box font at size 5 (7 pixels): glyphs advance 3 and are boxes of
// 2 x 6 from the top of the cell; the cell is 7 high, the underline row 6.
class DrawTextTest : public testing::Test {
 protected:
  void SetUp() override {
    // The rasterizer is a shared setting, so it is installed before either font is made.
    set_font_rasterizer(make_headless_rasterizer());
    FontDescription font_description;
    font_description.size = 5;
    m_font = make_font(font_description);
    // Set only after m_font is made, so the two fonts differ in the underline alone.
    font_description.underline = true;
    m_underlined = make_font(font_description);
  }

  // One character per pixel: '#' is the text colour with the mark, '.' the
  // background as it was.
  static std::string picture(const RenderSurface& s, uint16_t text_pixel) {
    // Reads the bitmap directly, so the surface must have one. A pixel that is neither marked text
    // nor untouched background becomes '?', which no expected picture contains.
    std::string out;
    const Bitmap16& b = *s.target();
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        const uint16_t p = b.at(x, y);
        out += p == uint16_t(text_pixel | kOpacityMark) ? '#' : p == kBackground ? '.' : '?';
      }
      out += '\n';
    }
    return out;
  }

  // Must differ from the marked text colour, or picture() could not tell text from background.
  static constexpr uint16_t kBackground = 0x1234;
  static constexpr Rgba kWhite{255, 255, 255, 255};
  FontRef m_font;
  FontRef m_underlined;
};

// Alignment uses the full 3 x 7 cell, blank column and row included. Centred in 9 x 8, the text
// starts at x = (9 - 3) / 2 = 3 and y = (8 - 7) / 2 = 0; right and bottom give x = 6 and y = 1,
// leaving column 8 and row 7 empty.
TEST_F(DrawTextTest, AlignsInTheBox) {
  struct Case {
    const char* name;
    HAlign halign;
    VAlign valign;
    std::string want;
  } cases[] = {
      {"left top", HAlign::Left, VAlign::Top, "##.......\n##.......\n##.......\n##.......\n##.......\n##.......\n.........\n.........\n"},
      {"center center", HAlign::Center, VAlign::Center, "...##....\n...##....\n...##....\n...##....\n...##....\n...##....\n.........\n.........\n"},
      {"right bottom", HAlign::Right, VAlign::Bottom, ".........\n......##.\n......##.\n......##.\n......##.\n......##.\n......##.\n.........\n"},
      {"justify is left", HAlign::Justify, VAlign::Top, "##.......\n##.......\n##.......\n##.......\n##.......\n##.......\n.........\n.........\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSurface s = test::surface_of(9, 8, {}, kBackground);
    draw_text(m_font, s, kWhite, u"A", {0, 0}, {9, 8}, c.halign, c.valign, false);
    EXPECT_EQ(picture(s, 0xFFFF), c.want);
  }
}

TEST_F(DrawTextTest, EllipsisShortensTextThatDoesNotFit) {
  // The surface is one pixel wider than the box, so drawing past the box would be seen in column
  // 13.
  RenderSurface s = test::surface_of(14, 1, {}, kBackground);
  // The seven letters need 21 pixels. With 9 for the dots, A ends at 12 and fits in 13, but B
  // would end at 15.
  draw_text(m_font, s, kWhite, u"ABCDEFG", {0, 0}, {13, 1}, HAlign::Left, VAlign::Top, true);
  EXPECT_EQ(picture(s, 0xFFFF), "##.##.##.##...\n");  // "A..." in 12 of 13 pixels
  RenderSurface plain = test::surface_of(14, 1, {}, kBackground);
  // E starts at 12, so only its first column lies in the box.
  draw_text(m_font, plain, kWhite, u"ABCDEFG", {0, 0}, {13, 1}, HAlign::Left, VAlign::Top, false);
  EXPECT_EQ(picture(plain, 0xFFFF), "##.##.##.##.#.\n");  // cut at the box
  RenderSurface fits = test::surface_of(14, 1, {}, kBackground);
  // Four letters need 12 pixels and fit, so nothing is shortened. The picture equals that of
  // "A..." because a dot is drawn as a box too.
  draw_text(m_font, fits, kWhite, u"ABCD", {0, 0}, {13, 1}, HAlign::Left, VAlign::Top, true);
  EXPECT_EQ(picture(fits, 0xFFFF), "##.##.##.##...\n");
}

TEST_F(DrawTextTest, PartlyOutsideTheTargetDrawsTheVisibleParts) {
  // "AB" at x = -2: the A is left of the bitmap, the B lands at 1 and 2.
  RenderSurface s = test::surface_of(4, 2, {}, kBackground);
  // With y = -5, row 0 shows the last inked glyph row and row 1 the blank row of the cell.
  draw_text(m_font, s, kWhite, u"AB", {-2, -5}, {6, 7}, HAlign::Left, VAlign::Top, false);
  EXPECT_EQ(picture(s, 0xFFFF), ".##.\n....\n");
  // Wholly outside: nothing.
  RenderSurface t = test::surface_of(4, 2, {}, kBackground);
  // These boxes just touch the target: one starts at its width, 4, and the other ends at -6 + 6 =
  // 0.
  draw_text(m_font, t, kWhite, u"AB", {4, 0}, {6, 7}, HAlign::Left, VAlign::Top, false);
  draw_text(m_font, t, kWhite, u"AB", {-6, 0}, {6, 7}, HAlign::Left, VAlign::Top, false);
  EXPECT_EQ(picture(t, 0xFFFF), "....\n....\n");
}

TEST_F(DrawTextTest, StaysInsideTheClippingRectangle) {
  RenderSurface s = test::surface_of(6, 1, {}, kBackground);
  {
    // Columns 1 to 3 stay open: the second column of A, the gap, and the first column of B.
    ClipScope scope(s, {1, 0}, {3, 1});
    draw_text(m_font, s, kWhite, u"AB", {0, 0}, {6, 7}, HAlign::Left, VAlign::Top, false);
  }
  EXPECT_EQ(picture(s, 0xFFFF), ".#.#..\n");
}

// Black is 0, so a marked black pixel equals kOpacityMark itself. Pixels without ink must keep the
// exact key, or a later blit would draw them.
TEST_F(DrawTextTest, OnTheColourKeyOnlyTextPixelsCarryTheMark) {
  RenderSurface cache = test::surface_of(5, 7, {}, kColorKey);
  draw_text(m_font, cache, Rgba{0, 0, 0, 255}, u"A", {0, 0}, {5, 7}, HAlign::Left, VAlign::Top,
            false);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const bool text = x < 2 && y < 6;
      EXPECT_EQ(cache.target()->at(x, y), text ? kOpacityMark : kColorKey);
    }
  // A keyed blit and a translucent one both show the text only, opaque.
  for (int alpha : {0, 128, 255}) {
    SCOPED_TRACE(alpha);
    RenderSurface screen = test::surface_of(5, 7, {}, 0xFFFF);
    // Even at alpha 0 the marked pixel replaces the white below it, while the gap beside the glyph
    // and the row under it are skipped as key.
    blit(cache, screen, {0, 0}, *make_alpha_op(alpha));
    EXPECT_EQ(screen.target()->at(0, 0), kOpacityMark);
    EXPECT_EQ(screen.target()->at(2, 0), 0xFFFF);
    EXPECT_EQ(screen.target()->at(0, 6), 0xFFFF);
  }
}

TEST_F(DrawTextTest, TextOfTheBackgroundColourLeavesPixelsUnmarked) {
  RenderSurface s = test::surface_of(3, 1, {}, 0xFFFF);
  draw_text(m_font, s, kWhite, u"A", {0, 0}, {3, 7}, HAlign::Left, VAlign::Top, false);
  EXPECT_EQ(test::pixels_of(s), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST_F(DrawTextTest, UnderlineSpansTheText) {
  RenderSurface s = test::surface_of(8, 7, {}, kBackground);
  // The line covers both advances, 2 x 3 = 6 pixels, gaps included, and stops before columns 6 and
  // 7.
  draw_text(m_underlined, s, kWhite, u"AB", {0, 0}, {8, 7}, HAlign::Left, VAlign::Top, false);
  EXPECT_EQ(picture(s, 0xFFFF), "##.##...\n##.##...\n##.##...\n##.##...\n##.##...\n##.##...\n######..\n");
}

TEST_F(DrawTextTest, NothingForEmptyTextOrNoBitmap) {
  RenderSurface s = test::surface_of(3, 1, {}, kBackground);
  draw_text(m_font, s, kWhite, u"", {0, 0}, {3, 7}, HAlign::Left, VAlign::Top, false);
  // A box of zero width holds no pixels, even though the text is not empty.
  draw_text(m_font, s, kWhite, u"A", {0, 0}, {0, 7}, HAlign::Left, VAlign::Top, false);
  EXPECT_EQ(picture(s, 0xFFFF), "...\n");
  RenderSurface none;
  // A default surface has no bitmap; drawing must neither touch one nor create one. Its target is
  // checked directly because picture() would dereference it.
  draw_text(m_font, none, kWhite, u"A", {0, 0}, {3, 7}, HAlign::Left, VAlign::Top, false);
  EXPECT_EQ(none.target(), nullptr);
  EXPECT_EQ(none.size(), Point(0, 0));
}

}  // namespace
}  // namespace teldora
