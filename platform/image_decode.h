#pragma once
// Decoding contact photos (JPEG with libjpeg-turbo, PNG with libpng) into
// RGB565 pixels.

#include <cstdint>
#include <string_view>
#include <vector>

namespace teldora {

struct DecodedImage {
  int width = 0;   // of the pixels below (after any DCT scaling)
  int height = 0;
  int full_width = 0;   // of the image as stored
  int full_height = 0;
  std::vector<uint16_t> pixels;  // RGB565, row after row, no padding
  std::vector<uint8_t> alpha;    // one byte a pixel for PNGs with transparency, else empty
};

// Reads only the size of a JPEG or PNG image. False when the bytes are
// neither, or broken.
bool image_size(std::string_view bytes, int& width, int& height);

// Decodes a JPEG or PNG image. A JPEG is decoded with the largest DCT
// scaling (1/2, 1/4, 1/8) that still leaves it at least min_width ×
// min_height, so a big photo for a small box costs a fraction of a full
// decode. Images above 16384 pixels a side, or 64 megapixels, are refused.
// False (out unchanged) when the bytes are no image of these kinds, or are
// broken.
bool decode_image(std::string_view bytes, int min_width, int min_height, DecodedImage& out);

}  // namespace teldora
