// The picture converter: PNG alpha mapped onto the colour key, the opacity
// mark and premultiplied translucent pixels, stored as a bottom-up 16-bit
// bitmap with padded rows.

#include "tools/skinc/picture_converter.h"

#include <gtest/gtest.h>
#include <png.h>

namespace teldora {
namespace {

using namespace skinc;

std::vector<uint8_t> make_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

uint32_t get(const std::vector<uint8_t>& b, uint32_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
  return v;
}

// 3 x 2 pixels: transparent, white, half-transparent / key-coloured,
// teal, nearly opaque key-coloured.
const std::vector<uint8_t> kPixels = {
    0, 0, 0, 0,      255, 255, 255, 255,  200, 14, 50, 128,
    255, 0, 255, 255,  8, 124, 136, 255,  255, 0, 255, 254,
};

TEST(PictureConverter, StoresTheMappedPixelsBottomUpInPaddedRows) {
  const struct {
    PictureMode mode;
    uint16_t expected[6];  // top row first
  } cases[] = {
      // Marked: key, opaque with the mark, premultiplied without it
      // ((100, 7, 25) -> 0x6003, the mark bit of green 1 cleared), key colour
      // marked off the key, teal marked, premultiplied key nudged off.
      {PictureMode::Marked, {0xF81F, 0xFFFF, 0x6003, 0xF83F, 0x0BF1, 0xF81E}},
      // Plain: alpha under 128 is the key, the rest the colour unmarked.
      {PictureMode::Plain, {0xF81F, 0xFFFF, 0xC866, 0xF81E, 0x0BF1, 0xF81E}},
  };
  const auto png = make_png(3, 2, kPixels);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode == PictureMode::Marked ? "marked" : "plain");
    std::string error;
    const auto bmp = convert_png(png, c.mode, &error);
    ASSERT_TRUE(bmp) << error;
    ASSERT_EQ(bmp->size(), 66u + 2 * 8);
    EXPECT_EQ(bmp->at(0), 'B');
    EXPECT_EQ(bmp->at(1), 'M');
    EXPECT_EQ(get(*bmp, 2, 4), 82u);       // file size
    EXPECT_EQ(get(*bmp, 10, 4), 66u);      // pixel data offset
    EXPECT_EQ(get(*bmp, 18, 4), 3u);       // width
    EXPECT_EQ(get(*bmp, 22, 4), 2u);       // positive height: bottom row first
    EXPECT_EQ(get(*bmp, 28, 2), 16u);      // bits per pixel
    EXPECT_EQ(get(*bmp, 30, 4), 3u);       // bit fields
    EXPECT_EQ(get(*bmp, 54, 4), 0xF800u);
    EXPECT_EQ(get(*bmp, 58, 4), 0x07E0u);
    EXPECT_EQ(get(*bmp, 62, 4), 0x001Fu);
    for (uint32_t y = 0; y < 2; ++y) {
      const uint32_t row = 66 + (1 - y) * 8;  // stored rows: 8 bytes, bottom first
      for (uint32_t x = 0; x < 3; ++x) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
        EXPECT_EQ(get(*bmp, row + 2 * x, 2), c.expected[3 * y + x]);
      }
      EXPECT_EQ(get(*bmp, row + 6, 2), 0u);  // padding
    }
  }
}

TEST(PictureConverter, AlphaEdgesOfTheMapping) {
  const struct {
    uint8_t r, g, b, a;
    PictureMode mode;
    uint16_t expected;
  } cases[] = {
      {255, 255, 255, 0, PictureMode::Marked, 0xF81F},  // colour of a hole is ignored
      {255, 255, 255, 1, PictureMode::Marked, 0x0000},  // nearly transparent: nearly nothing
      {0, 0, 0, 255, PictureMode::Marked, 0x0020},      // opaque black is marked
      {255, 255, 255, 254, PictureMode::Marked, 0xFFDF},
      {10, 10, 10, 127, PictureMode::Plain, 0xF81F},
      {10, 10, 10, 128, PictureMode::Plain, 0x0841},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a));
    EXPECT_EQ(convert_pixel(c.r, c.g, c.b, c.a, c.mode), c.expected);
  }
}

TEST(PictureConverter, RefusesWhatIsNotAPng) {
  std::string error;
  EXPECT_FALSE(convert_png({'B', 'M', 0, 0}, PictureMode::Marked, &error));
  EXPECT_FALSE(error.empty());
  auto png = make_png(3, 2, kPixels);
  png.resize(png.size() / 2);
  EXPECT_FALSE(convert_png(png, PictureMode::Marked, &error));
}

}  // namespace
}  // namespace teldora
