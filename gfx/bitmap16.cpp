/*
 * Creates bitmaps that own their pixels and wraps pixels owned elsewhere. Owning bitmaps are built
 * in allocate_bitmap, whose block comes from malloc or calloc, so the destructor must release it
 * with free.
 */
#include "gfx/bitmap16.h"

#include <cstdlib>
#include <new>

namespace teldora {

Bitmap16::Bitmap16(uint16_t* pixels, int32_t width, int32_t height, int32_t pitch)
    : m_pixels(pixels), m_width(width), m_height(height), m_pitch(pitch), m_owned(false) {}

Bitmap16::Bitmap16(Owned, uint16_t* pixels, int32_t width, int32_t height)
    : m_pixels(pixels), m_width(width), m_height(height), m_pitch(pitch_for(width)),
      m_owned(true) {}

Bitmap16::~Bitmap16() {
  if (m_owned) std::free(m_pixels);
}

std::unique_ptr<Bitmap16> allocate_bitmap(int32_t width, int32_t height, bool cleared) {
  // Checked before the size is computed: at the largest side the pitch is 32768 and the block
  // 32768 × 16384 = 2^29 bytes, so neither overflows.
  if (width < 0 || height < 0 || width > Bitmap16::kMaxSide || height > Bitmap16::kMaxSide)
    return nullptr;
  const size_t bytes = size_t(Bitmap16::pitch_for(width)) * size_t(height);
  uint16_t* pixels = nullptr;
  // malloc(0) may return null, which would look like a failure; an empty bitmap skips it and keeps
  // null pixels.
  if (bytes != 0) {
    // calloc hands out large blocks as fresh zero pages, so clearing costs
    // nothing until the pixels are touched.
    void* block = cleared ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!block) return nullptr;
    pixels = static_cast<uint16_t*>(block);
  }
  auto* bitmap = new (std::nothrow) Bitmap16(Bitmap16::Owned{}, pixels, width, height);
  if (!bitmap) {
    // No bitmap took ownership, so the block is freed here.
    std::free(pixels);
    return nullptr;
  }
  return std::unique_ptr<Bitmap16>(bitmap);
}

std::unique_ptr<Bitmap16> create_bitmap(int32_t width, int32_t height) {
  return allocate_bitmap(width, height, false);
}

std::unique_ptr<Bitmap16> create_cleared_bitmap(int32_t width, int32_t height) {
  return allocate_bitmap(width, height, true);
}

}  // namespace teldora
