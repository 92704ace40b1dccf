#include "gfx/bitmap_loader.h"

#include <cstdint>
#include <cstdlib>

#include "gfx/byte_source.h"

// The reader stands apart from the loader so that the fuzzer can build it
// with sanitizers and nothing else.

namespace teldora {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::unique_ptr<Bitmap16> read_bmp16(ByteSource& source) {
  // Zero-filled, so that what a short file lacks reads as zeros.
  uint8_t file_header[kFileHeaderSize] = {};
  uint8_t info_header[kInfoHeaderSize] = {};
  const uint32_t got = source.read(file_header, kFileHeaderSize) +
                       source.read(info_header, kInfoHeaderSize);
  const uint32_t data_offset = le32(file_header + 10);
  const int32_t width = int32_t(le32(info_header + 4));
  const int32_t height = int32_t(le32(info_header + 8));
  const uint16_t bits = le16(info_header + 14);
  if (bits != 16) return nullptr;
  if (width < 0 || height == INT32_MIN) return nullptr;
  const int32_t rows = std::abs(height);

  // An offset that points back into the headers cannot be reached by a
  // forward read; the rows are then taken from where the headers end.
  if (data_offset > got) source.skip(data_offset - got);

  auto bitmap = create_cleared_bitmap(width, rows);
  if (!bitmap) return nullptr;
  const uint32_t row_bytes = uint32_t(width) * 2;
  const uint32_t stored_row = (16 * uint32_t(width) + 31) / 32 * 4;
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t y = height < 0 ? i : height - 1 - i;
    const uint32_t n = source.read(bitmap->row(y), row_bytes);
    if (n < row_bytes) break;  // the file ended; the rest stays 0
    source.skip(stored_row - n);
  }
  return bitmap;
}

}  // namespace teldora
