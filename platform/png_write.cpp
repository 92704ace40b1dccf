/*
 * Writes a 16-bit 5-6-5 image as an 8-bit RGB PNG through libpng, converting one row at a time
 * into a single reused buffer.
 */
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/window.h"

namespace teldora {

bool write_png_565(const std::string& host_path, const uint16_t* pixels, int pitch, int width,
                   int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  FILE* file = std::fopen(host_path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  // Made before setjmp, so that a jump back from a libpng error skips no destructor.
  std::vector<png_byte> row(size_t(width) * 3);
  // libpng reports errors in the calls below by jumping here, where both its structs and the file
  // are released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // pitch counts bytes, not pixels, hence the step through a char pointer.
    const uint16_t* src =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(pixels) + size_t(y) * pitch);
    for (int x = 0; x < width; ++x) {
      const uint16_t p = src[x];
      // Widen each channel by repeating its top bits, so full intensity is 255.
      const unsigned r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
      // A red of 16 becomes 128 | 4 = 132.
      row[size_t(x) * 3 + 0] = png_byte((r << 3) | (r >> 2));
      row[size_t(x) * 3 + 1] = png_byte((g << 2) | (g >> 4));
      row[size_t(x) * 3 + 2] = png_byte((b << 3) | (b >> 2));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a full disk may show only here.
  return std::fclose(file) == 0;
}

}  // namespace teldora
