/*
 * Builds 16-bit bitmap files byte by byte and checks how they are read, first straight from memory
 * and then from disk through load_565. bmp_file() makes the bytes, read() passes them to
 * read_bmp16() and pixels() lists the result from the top row down. Pixels that a damaged file
 * does not supply stay 0, while an unsupported format or size gives no bitmap at all. load_565
 * answers that with the shared placeholder picture and a line in the log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "gfx/bitmap_loader.h"
#include "gfx/byte_source.h"
#include "platform/fs.h"
#include "platform/utf.h"
#include "tests/support/log_capture.h"

namespace teldora {
namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, as bitmap headers need: 66 is stored as 42 00 00 00. The buffer must already
// reach at + 4.
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A bitmap file: headers, `gap` bytes, then the rows as given (each already
// padded by the caller or not).
Bytes bmp_file(int32_t width, int32_t height, uint16_t bits, const std::vector<uint16_t>& rows,
               int row_padding, uint32_t gap = 0) {
  // The file header takes 14 bytes and the picture header 40, so pixels start at 54 when there is
  // no gap.
  Bytes b(54 + gap, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, 54 + gap);
  put32(b, 14, 40);
  put32(b, 18, uint32_t(width));
  put32(b, 22, uint32_t(height));
  put16(b, 26, 1);
  put16(b, 28, bits);
  // A zero or negative width gives 0 here, which skips the row test below and its division by
  // zero.
  const size_t w = size_t(width < 0 ? 0 : width);
  for (size_t i = 0; i < rows.size(); ++i) {
    b.push_back(uint8_t(rows[i]));
    b.push_back(uint8_t(rows[i] >> 8));
    // After each full row, so for width 3 after pixels 3 and 6. The filler is not zero, so padding
    // taken for pixels would show up as 0xEEEE.
    if (w && (i + 1) % w == 0)
      for (int p = 0; p < row_padding; ++p) b.push_back(0xEE);
  }
  // Written last, when the rows have given the file its final size.
  put32(b, 2, uint32_t(b.size()));
  return b;
}

std::unique_ptr<Bitmap16> read(const Bytes& bytes) {
  MemorySource source(bytes.data(), bytes.size());
  return read_bmp16(source);
}

std::vector<uint16_t> pixels(const Bitmap16& b) {
  std::vector<uint16_t> out;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) out.push_back(b.at(x, y));
  return out;
}

TEST(ReadBmp16, RowOrderPaddingAndOffset) {
  // Stored rows: first 1 2 3, then 4 5 6; each row 6 bytes + 2 of padding.
  const std::vector<uint16_t> stored = {1, 2, 3, 4, 5, 6};
  // A positive height stores the bottom row first, so the stored 1 2 3 comes out below 4 5 6. A
  // negative height stores the top row first, and the bitmap's height is still 2.
  struct Case {
    const char* name;
    int32_t height;
    uint32_t gap;
    std::vector<uint16_t> want;
  } cases[] = {
      {"bottom-up", 2, 0, {4, 5, 6, 1, 2, 3}},
      {"top-down", -2, 0, {1, 2, 3, 4, 5, 6}},
      {"colour masks before the pixels", 2, 12, {4, 5, 6, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = bmp_file(3, c.height, 16, stored, 2, c.gap);
    if (c.gap) {
      // 54 bytes of headers and 12 of masks.
      EXPECT_EQ(file[10], 66);
      std::memset(file.data() + 54, 0xAB, c.gap);  // masks are skipped unread
    }
    auto bitmap = read(file);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 3);
    EXPECT_EQ(bitmap->height(), 2);
    EXPECT_EQ(pixels(*bitmap), c.want);
  }
}

TEST(ReadBmp16, RefusesOtherDepthsAndBrokenSizes) {
  struct Case {
    const char* name;
    int32_t width, height;
    uint16_t bits;
  } cases[] = {
      {"24-bit", 3, 2, 24},     {"8-bit", 3, 2, 8},
      {"negative width", -3, 2, 16}, {"most negative height", 3, INT32_MIN, 16},
      {"too wide", 100000, 1, 16},   {"too tall", 1, -100000, 16},
  };
  // INT32_MIN has no positive counterpart in 32 bits, so turning its sign round would overflow; it
  // must be refused, not converted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read(bmp_file(c.width, c.height, c.bits, {1, 2, 3, 4, 5, 6}, 2)));
  }
  EXPECT_FALSE(read(Bytes{}));  // headers read as zeros: 0 bits per pixel
}

TEST(ReadBmp16, ShortFilesAndStrayOffsetsStayInBounds) {
  const Bytes full = bmp_file(3, 2, 16, {1, 2, 3, 4, 5, 6}, 2);
  // Cut inside the second stored row: the rest of the top row stays 0.
  Bytes cut(full.begin(), full.begin() + 54 + 8 + 2);
  // The 64 bytes left hold the headers, the whole first row of 8 bytes and one pixel of the
  // second, so only the 4 of the top row arrives.
  auto bitmap = read(cut);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(pixels(*bitmap), (std::vector<uint16_t>{4, 0, 0, 1, 2, 3}));

  // Pixel data beyond the end of the file.
  Bytes far = full;
  // An offset of 2147483648, beyond the range of a signed 32-bit number. The picture is still
  // made, with all six pixels 0.
  put32(far, 10, 1u << 31);
  bitmap = read(far);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(pixels(*bitmap), std::vector<uint16_t>(6, 0));

  // An offset inside the headers: the rows start where the headers end.
  Bytes back = full;
  put32(back, 10, 4);
  bitmap = read(back);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(pixels(*bitmap), (std::vector<uint16_t>{4, 5, 6, 1, 2, 3}));

  // A huge picture promised by a tiny file: allocated, read as far as the
  // file goes, never beyond.
  bitmap = read(bmp_file(16384, 2, 16, {7}, 0));
  ASSERT_TRUE(bitmap);
  // The file's only pixel is the first of the bottom row, hence y = 1.
  EXPECT_EQ(bitmap->at(0, 1), 7);
  EXPECT_EQ(bitmap->at(1, 1), 0);

  // 0 x 0 loads as an empty picture.
  bitmap = read(bmp_file(0, 0, 16, {}, 0));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width(), 0);
  EXPECT_EQ(bitmap->height(), 0);
}

class Load565 : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = u"/Temp/gfx_tests_bitmaps";
    ASSERT_TRUE(fs::make_folders(host_file_path(m_folder)));
  }
  // Returns the path without .bmp, because load_565 adds the extension itself. The file is closed
  // on return, before a test loads it.
  std::u16string write(const std::u16string& name, const Bytes& bytes) {
    const std::u16string path = m_folder + u"/" + name;
    File file(path + u".bmp", File::WriteNew);
    file.write(bytes.data(), uint32_t(bytes.size()));
    return path;
  }
  std::u16string m_folder;
};

TEST_F(Load565, NamesThePictureAndCoversItWhole) {
  const std::u16string path = write(u"three", bmp_file(3, 2, 16, {1, 2, 3, 4, 5, 6}, 2));
  PictureRef ref = load_565(path);
  ASSERT_NE(ref.picture, placeholder_picture());
  EXPECT_EQ(ref.picture->name(), path);
  EXPECT_EQ(ref.picture->size(), Point(3, 2));
  EXPECT_EQ(ref.p0, Point(0, 0));
  EXPECT_EQ(ref.p1, Point(0, 0));
  // p0 and p1 stay at the origin, while p2 and p3 hold the full size: the reference covers the
  // picture from corner to corner.
  EXPECT_EQ(ref.p2, Point(3, 2));
  EXPECT_EQ(ref.p3, Point(3, 2));
  EXPECT_EQ(ref.shift, 0);
  EXPECT_FALSE(ref.flag);
  EXPECT_EQ(ref.picture->bitmap()->at(0, 0), 4);
}

TEST_F(Load565, RefusedFilesLogAndGiveThePlaceholder) {
  const std::u16string deep = write(u"deep", bmp_file(3, 2, 24, {1, 2, 3, 4, 5, 6}, 2));
  const std::u16string missing = m_folder + u"/missing";
  for (const std::u16string& path : {deep, missing}) {
    // A new capture for each path, so the text compared is exactly one message. A missing file
    // gets the same message as one of the wrong depth.
    test::LogCapture capture;
    PictureRef ref = load_565(path);
    EXPECT_EQ(ref.picture, placeholder_picture());
    EXPECT_EQ(ref.p3, Point(0, 0));
    EXPECT_EQ(capture.text(), u"load_565 " + path + u" is not 16bit bitmap\n");
  }
}

TEST_F(Load565, ReadsFilesOfOtherWriters) {
  // ImageMagick's RGB565 writer: a 124-byte header, masks, bottom-up rows.
  PictureRef magick = load_565(from_utf8(GFX_MAGICK_BMP));
  ASSERT_EQ(magick.picture->size(), Point(3, 2));
  // Listed from the top: red, green and blue, then white, grey and magenta.
  EXPECT_EQ(pixels(*magick.picture->bitmap()),
            (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0xFFFF, 0x7BEF, 0xF81F}));
#ifdef GFX_CONVERTED_BMP
  // The skin tool's converter: transparent gives the key, opaque carries the
  // mark, half transparent is unmarked.
  std::string converted = GFX_CONVERTED_BMP;
  // Cuts off ".bmp", which load_565 puts back.
  converted.resize(converted.size() - 4);
  PictureRef ref = load_565(from_utf8(converted));
  ASSERT_EQ(ref.picture->size(), Point(3, 2));
  const Bitmap16& b = *ref.picture->bitmap();
  // The mark 0x0020 is the lowest bit of green.
  EXPECT_EQ(b.at(0, 0), 0xF800 | 0x0020);
  EXPECT_EQ(b.at(1, 0), 0xF81F);
  EXPECT_EQ(b.at(2, 0) & 0x0020, 0);
  EXPECT_NE(b.at(2, 0), 0xF81F);
  // Full green already contains the mark's bit, so the value looks the same with it.
  EXPECT_EQ(b.at(0, 1), 0x07E0);
  EXPECT_EQ(b.at(1, 1), 0x001F | 0x0020);
  // Opaque magenta becomes 0xF83F, and the mark is what keeps it apart from the transparent key
  // 0xF81F.
  EXPECT_EQ(b.at(2, 1), 0xF81F | 0x0020);
#endif
}

TEST(PictureFromBitmap, IsUnnamedAndWhole) {
  auto bitmap = create_bitmap(4, 5);
  // The bitmap's ownership moves into the picture, so the local pointer is empty afterwards.
  PictureRef ref = picture_from_bitmap(std::move(bitmap));
  EXPECT_EQ(ref.picture->name(), u"");
  EXPECT_EQ(ref.p3, Point(4, 5));
}

}  // namespace
}  // namespace teldora
