// Dense-screen variants of skin pictures: at scale 2 and 4 a picture NAME is
// drawn from NAME@2x.bmp or NAME@4x.bmp when the skin has one, pixel for
// pixel, with the skin's nine-part points applied in the variant's pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gfx/copy_op.h"
#include "gfx/font_engine.h"
#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "platform/utf.h"
#include "tests/gfx/test_pixels.h"
#include "tests/support/log_capture.h"

namespace teldora {
namespace {

namespace stdfs = std::filesystem;

// A w × h 16-bit bitmap file, top row first, with pixel(x, y) in every pixel.
void write_bmp(const stdfs::path& path, int32_t w, int32_t h,
               const std::function<uint16_t(int32_t, int32_t)>& pixel) {
  const uint32_t stride = (uint32_t(w) * 2 + 3) & ~3u;
  std::vector<uint8_t> b(54 + stride * uint32_t(h), 0);
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, uint32_t(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(w), 4);
  put(22, uint32_t(-h), 4);  // top row first
  put(26, 1, 2);
  put(28, 16, 2);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) put(54 + size_t(y) * stride + size_t(x) * 2, pixel(x, y), 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                              std::streamsize(b.size()));
}

// Each bitmap's pixels tell which file and which pixel they are.
uint16_t one_x(int32_t x, int32_t y) { return uint16_t(1 + x + 3 * y); }
uint16_t two_x(int32_t x, int32_t y) { return uint16_t(200 + x + 10 * y); }
uint16_t four_x(int32_t x, int32_t y) { return uint16_t(400 + x + 20 * y); }

class DensePictures : public testing::Test {
 protected:
  void SetUp() override {
    set_font_rasterizer(make_headless_rasterizer());
    m_dir = stdfs::temp_directory_path() /
            (std::string("dense-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(m_dir);
    stdfs::create_directories(m_dir / "pics");
    stdfs::copy_file(std::string(GFX_TEST_SKINS) + "/props_a.skin", m_dir / "props_a.skin");
    // "frame" of props_a is "pics/dot" with the points (0, 0) (1, 0) (2, 2)
    // (3, 2): a one-pixel start and end column around a one-pixel middle.
    write_bmp(m_dir / "pics/dot.bmp", 3, 2, one_x);
  }
  void TearDown() override { stdfs::remove_all(m_dir); }

  // The frame drawn at 5 × 2 design pixels (the middle column three times),
  // on a screen of dpi.
  std::vector<uint16_t> draw_frame(int dpi, int32_t& factor) {
    LoadedSkin skin;
    EXPECT_TRUE(skin.load_skin(from_utf8((m_dir / "props_a.skin").string()), dpi));
    factor = 1 << skin.scale_shift();
    const PictureRef frame = skin.get_picture(skin.find_node(u"Main"), u"frame", PictureRef());
    RenderSurface target({5 * factor, 2 * factor});
    frame.draw(target, {0, 0}, target.size(), CopyOp());
    return test::pixels_of(target);
  }

  stdfs::path m_dir;
};

// What the frame must look like: screen column i of the 5-design-pixel-wide
// frame shows picture column start, middle (tiled), middle, middle, end, and
// each screen pixel is the source pixel under it, the source having been
// drawn at `density` of the `factor`.
std::vector<uint16_t> expected(int32_t factor, int32_t density,
                               uint16_t (*source)(int32_t, int32_t)) {
  std::vector<uint16_t> out;
  const int32_t repeat = factor / density;
  for (int32_t y = 0; y < 2 * factor; ++y) {
    for (int32_t i = 0; i < 5 * factor; ++i) {
      const int32_t column = i < factor ? i : i < 4 * factor ? factor + (i - factor) % factor
                                                             : i - 2 * factor;
      out.push_back(source(column / repeat, y / repeat));
    }
  }
  return out;
}

TEST_F(DensePictures, AVariantOfTheScaleIsDrawnPixelForPixel) {
  write_bmp(m_dir / "pics/dot@2x.bmp", 6, 4, two_x);
  write_bmp(m_dir / "pics/dot@4x.bmp", 12, 8, four_x);
  const struct {
    int dpi;
    int32_t factor, density;
    uint16_t (*source)(int32_t, int32_t);
  } cases[] = {{96, 1, 1, one_x}, {192, 2, 2, two_x}, {384, 4, 4, four_x}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    int32_t factor = 0;
    const std::vector<uint16_t> drawn = draw_frame(c.dpi, factor);
    ASSERT_EQ(factor, c.factor);
    EXPECT_EQ(drawn, expected(c.factor, c.density, c.source));
  }
}

TEST_F(DensePictures, WithoutAMatchingVariantThePixelsAreRepeated) {
  // Only 1x: doubled at 192 dpi.
  int32_t factor = 0;
  EXPECT_EQ(draw_frame(192, factor), expected(2, 1, one_x));

  // At 384 dpi the 2x variant is doubled, rather than the 1x quadrupled.
  write_bmp(m_dir / "pics/dot@2x.bmp", 6, 4, two_x);
  EXPECT_EQ(draw_frame(384, factor), expected(4, 2, two_x));

  // A variant that is not exactly twice the size is not used.
  write_bmp(m_dir / "pics/dot@2x.bmp", 5, 4, two_x);
  test::LogCapture capture;
  EXPECT_EQ(draw_frame(192, factor), expected(2, 1, one_x));
  EXPECT_NE(capture.text().find(u"PropertiesImpl::PropertiesImpl picture variant of the wrong size "
                                u"{pics/dot@2x}\n"),
            std::u16string::npos);
}

}  // namespace
}  // namespace teldora
