#include "tools/skinc/picture_converter.h"

#include <png.h>

namespace teldora::skinc {

std::optional<RgbaImage> read_png(const std::vector<uint8_t>& bytes, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    if (error) *error = image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  if (out.width > 0x7FFF || out.height > 0x7FFF) {
    png_image_free(&image);
    if (error) *error = "picture larger than 32767 pixels";
    return std::nullopt;
  }
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    if (error) *error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

uint16_t convert_pixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, PictureMode mode) {
  auto pack = [](uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  };
  auto off_key = [](uint16_t pixel) { return pixel == kColorKey ? uint16_t{kColorKey & ~1u} : pixel; };
  if (mode == PictureMode::Plain) {
    if (alpha < 128) return kColorKey;
    return off_key(pack(red, green, blue));
  }
  if (alpha == 0) return kColorKey;
  if (alpha == 255) return pack(red, green, blue) | kOpacityMark;
  auto premultiply = [alpha](uint32_t c) { return (c * alpha + 127) / 255; };
  const uint16_t pixel = pack(premultiply(red), premultiply(green), premultiply(blue)) & ~kOpacityMark;
  return off_key(pixel);
}

std::vector<uint8_t> write_bmp565(uint32_t width, uint32_t height, const std::vector<uint16_t>& pixels) {
  const uint32_t stride = (2 * width + 3) & ~3u;
  const uint32_t data_offset = 14 + 40 + 12;
  const uint32_t file_size = data_offset + stride * height;
  std::vector<uint8_t> out(file_size, 0);
  auto put16 = [&](uint32_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](uint32_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, file_size);
  put32(10, data_offset);
  put32(14, 40);
  put32(18, width);
  put32(22, height);  // positive: bottom row first
  put16(26, 1);       // planes
  put16(28, 16);      // bits per pixel
  put32(30, 3);       // BI_BITFIELDS
  put32(34, stride * height);
  put32(38, 3780);    // 96 dpi in pixels per metre
  put32(42, 3780);
  put32(54, 0xF800);
  put32(58, 0x07E0);
  put32(62, 0x001F);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t row = data_offset + (height - 1 - y) * stride;
    for (uint32_t x = 0; x < width; ++x) put16(row + 2 * x, pixels[size_t{y} * width + x]);
  }
  return out;
}

std::optional<std::vector<uint8_t>> convert_png(const std::vector<uint8_t>& png, PictureMode mode,
                                                std::string* error) {
  const auto image = read_png(png, error);
  if (!image) return std::nullopt;
  std::vector<uint16_t> pixels(size_t{image->width} * image->height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* p = &image->rgba[4 * i];
    pixels[i] = convert_pixel(p[0], p[1], p[2], p[3], mode);
  }
  return write_bmp565(image->width, image->height, pixels);
}

}  // namespace teldora::skinc
