/*
 * Turns JPEG or PNG bytes into RGB565 pixels, or reads just their size. Both public functions
 * choose the decoder by the leading bytes and let it fill a local DecodedImage, so the caller's
 * output changes only on success. Each decoder checks the dimensions from the header before it
 * allocates pixels. JPEG errors come back through longjmp, which is why the caller owns the
 * JpegJob that holds the decoder's state.
 */
#include "platform/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace teldora {

namespace {

constexpr int kMaxSide = 16384;
// Both limits are needed: 16384 × 4096 is exactly 67108864 pixels and passes, while 16384 × 16384
// passes the side limit but not this one.
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

bool is_jpeg(std::string_view b) { return b.size() > 3 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8; }
bool is_png(std::string_view b) { return b.size() > 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }

// The sides are tested before the product, which therefore stays small enough for 64 bits.
bool size_ok(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

// Keeps the top 5, 6 and 5 bits: (255, 128, 8) gives 0xF800 | 0x0400 | 0x0001 = 0xFC01.
uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

struct JpegError {
  // Must stay the first member: jpeg_fail casts libjpeg's pointer to mgr back to the whole
  // JpegError.
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// lands in decode_jpeg's setjmp, so that frame must still be active.
void jpeg_fail(j_common_ptr info) {
  JpegError* error = reinterpret_cast<JpegError*>(info->err);
  longjmp(error->jump, 1);
}
void jpeg_silent(j_common_ptr, int) {}

// Everything that longjmp may skip lives outside this function's frame.
struct JpegJob {
  jpeg_decompress_struct info;
  JpegError error;
  std::vector<uint8_t> row;
};

bool decode_jpeg(std::string_view bytes, int min_width, int min_height, bool header_only,
                 DecodedImage& out, JpegJob& job) {
  // jpeg_std_error fills in all handlers, so the two replacements have to come after it.
  job.info.err = jpeg_std_error(&job.error.mgr);
  job.error.mgr.error_exit = jpeg_fail;
  job.error.mgr.emit_message = jpeg_silent;
  if (setjmp(job.error.jump)) {
    jpeg_destroy_decompress(&job.info);
    return false;
  }
  jpeg_create_decompress(&job.info);
  jpeg_mem_src(&job.info, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
  if (jpeg_read_header(&job.info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&job.info);
    return false;
  }
  const int w = int(job.info.image_width);
  const int h = int(job.info.image_height);
  // libjpeg has no conversion from CMYK or YCCK to RGB, so these are refused before decoding
  // starts.
  if (!size_ok(w, h) || job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&job.info);
    return false;
  }
  out.full_width = w;
  out.full_height = h;
  if (header_only) {
    jpeg_destroy_decompress(&job.info);
    return true;
  }
  unsigned denom = 1;
  // Tries the strongest reduction first, rounding up as libjpeg does. A 4000 × 3000 photo with a
  // minimum of 600 × 400 fails at 1/8 (500 × 375) and is decoded at 1/4 (1000 × 750). An image
  // already below the minimum keeps its full size.
  for (unsigned d : {8u, 4u, 2u}) {
    if ((w + int(d) - 1) / int(d) >= min_width && (h + int(d) - 1) / int(d) >= min_height) {
      denom = d;
      break;
    }
  }
  job.info.scale_num = 1;
  job.info.scale_denom = denom;
  // jpeg_read_header sets defaults for these fields, so they are changed after it and before
  // jpeg_start_decompress.
  job.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&job.info);
  const int ow = int(job.info.output_width);
  const int oh = int(job.info.output_height);
  if (job.info.output_components != 3 || ow <= 0 || oh <= 0) {
    jpeg_destroy_decompress(&job.info);
    return false;
  }
  out.width = ow;
  out.height = oh;
  out.pixels.assign(size_t(ow) * size_t(oh), 0);
  out.alpha.clear();
  job.row.assign(size_t(ow) * 3, 0);
  while (job.info.output_scanline < job.info.output_height) {
    JSAMPROW rows[1] = {job.row.data()};
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const int y = int(job.info.output_scanline);
    if (jpeg_read_scanlines(&job.info, rows, 1) != 1) break;
    uint16_t* dst = out.pixels.data() + size_t(y) * size_t(ow);
    for (int x = 0; x < ow; ++x) dst[x] = rgb565(job.row[3 * x], job.row[3 * x + 1], job.row[3 * x + 2]);
  }
  jpeg_finish_decompress(&job.info);
  jpeg_destroy_decompress(&job.info);
  return true;
}

bool decode_png(std::string_view bytes, bool header_only, DecodedImage& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified API expects a zeroed structure with its version set.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  if (!size_ok(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  out.full_width = int(image.width);
  out.full_height = int(image.height);
  if (header_only) {
    png_image_free(&image);
    return true;
  }
  // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format: four bytes a pixel
  // here.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  const size_t count = size_t(image.width) * size_t(image.height);
  out.width = int(image.width);
  out.height = int(image.height);
  out.pixels.resize(count);
  out.alpha.resize(count);
  bool any_transparent = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &rgba[4 * i];
    out.pixels[i] = rgb565(p[0], p[1], p[2]);
    out.alpha[i] = p[3];
    any_transparent |= p[3] != 255;
  }
  // An empty alpha tells users of the image that it is fully opaque; one pixel below 255 keeps the
  // whole plane.
  if (!any_transparent) out.alpha.clear();
  return true;
}

}  // namespace

bool image_size(std::string_view bytes, int& width, int& height) {
  DecodedImage image;
  bool ok = false;
  if (is_jpeg(bytes)) {
    JpegJob job;
    ok = decode_jpeg(bytes, 0, 0, true, image, job);
  } else if (is_png(bytes)) {
    ok = decode_png(bytes, true, image);
  }
  if (!ok) return false;
  width = image.full_width;
  height = image.full_height;
  return true;
}

// The minimum size affects JPEGs only; a PNG is always decoded at full size.
bool decode_image(std::string_view bytes, int min_width, int min_height, DecodedImage& out) {
  DecodedImage image;
  bool ok = false;
  if (is_jpeg(bytes)) {
    JpegJob job;
    ok = decode_jpeg(bytes, min_width, min_height, false, image, job);
  } else if (is_png(bytes)) {
    ok = decode_png(bytes, false, image);
  }
  if (!ok) return false;
  out = std::move(image);
  return true;
}

}  // namespace teldora
