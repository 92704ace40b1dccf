#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font_rasterizer.h"

// Names in Chinese, Japanese and Korean script, drawn in the skin's Latin
// face: their glyphs come from a fallback face (fonts-wqy-microhei in the
// setup), not the face's missing-glyph box.

namespace teldora {
namespace {

std::vector<uint8_t> mask_of(const GlyphImage& g) {
  std::vector<uint8_t> mask;
  for (int32_t y = 0; y < g.height; ++y)
    for (int32_t x = 0; x < g.width; ++x) mask.push_back(g.coverage ? g.coverage[y * g.pitch + x] : 0);
  return mask;
}

TEST(CjkFallback, HanKanaAndHangulAreDrawnNotBoxed) {
  auto rasterizer = make_freetype_rasterizer();
  ASSERT_TRUE(rasterizer) << "FreeType or fontconfig cannot start";
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "regular");
    std::unique_ptr<RasterFont> font = rasterizer->open(FaceRequest{u"Tahoma", 16, bold, false});
    ASSERT_TRUE(font);
    // U+0378 is assigned to nothing: no face has it, so it shows the box.
    const GlyphImage box_glyph = font->glyph(U'\u0378');
    const std::vector<uint8_t> box = mask_of(box_glyph);
    ASSERT_FALSE(box.empty());
    std::vector<std::vector<uint8_t>> seen;
    for (char32_t code : {U'王', U'張', U'佐', U'さ', U'김'}) {
      SCOPED_TRACE(uint32_t(code));
      const GlyphImage& g = font->glyph(code);
      const std::vector<uint8_t> mask = mask_of(g);
      EXPECT_NE(mask, box);
      // A CJK glyph fills about an em, and no two of them look alike.
      EXPECT_GE(g.advance, 12);
      EXPECT_GE(g.height, 8);
      for (const auto& other : seen) EXPECT_NE(mask, other);
      seen.push_back(mask);
    }
  }
}

}  // namespace
}  // namespace teldora
