#pragma once
// The picture converter: a PNG into the 16-bit RGB565 bitmap file that the
// engine loads beside a skin. The PNG's alpha is mapped onto the engine's
// drawing rules (docs/skin-format.md, "Pictures"):
//  - marked pictures (the default): alpha 0 becomes the colour key 0xF81F;
//    alpha 255 the colour with the opacity mark 0x0020 set (drawn opaque by
//    every alpha level); any other alpha the colour premultiplied by alpha,
//    without the mark (the translucent levels add part of the background);
//  - plain pictures (for plain copies and colour-keyed drawing): alpha below
//    128 becomes the key, anything else the colour without the mark.
// A pixel that would come out as the key without being transparent has its
// lowest blue bit cleared (0xF81E).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace teldora::skinc {

inline constexpr uint16_t kColorKey = 0xF81F;
inline constexpr uint16_t kOpacityMark = 0x0020;

enum class PictureMode { Marked, Plain };

struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // top row first, 4 bytes a pixel
};

// The PNG in bytes as 8-bit RGBA, or none with a message in *error.
std::optional<RgbaImage> read_png(const std::vector<uint8_t>& bytes, std::string* error);

// One pixel by the mapping above.
uint16_t convert_pixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, PictureMode mode);

// A 16-bit bitmap file: 14-byte file header, 40-byte information header
// (BI_BITFIELDS), the three masks F800/07E0/001F, then the rows bottom row
// first, each padded to 4 bytes. pixels are width * height values, top row
// first.
std::vector<uint8_t> write_bmp565(uint32_t width, uint32_t height, const std::vector<uint16_t>& pixels);

// read_png, convert every pixel, write_bmp565.
std::optional<std::vector<uint8_t>> convert_png(const std::vector<uint8_t>& png, PictureMode mode,
                                                std::string* error);

}  // namespace teldora::skinc
