#pragma once
// A block of RGB565 pixels with its width, height and row pitch.
//
// Rows are padded to 4 bytes: pitch = (2 × width + 3) rounded down to a
// multiple of 4. Row 0 is the top row; pixel (x, y) is at byte offset
// y × pitch + 2 × x. A bitmap either owns its pixels (create_bitmap) or wraps
// memory that someone else owns (the display's back buffer).

#include <cstdint>
#include <memory>

namespace teldora {

class Bitmap16 {
 public:
  // The largest width or height a bitmap may have; bigger requests fail.
  static constexpr int32_t kMaxSide = 16384;

  static constexpr int32_t pitch_for(int32_t width) { return (2 * width + 3) & ~3; }

  // Wraps pixels owned by the caller, which keeps them alive for as long as
  // the bitmap is used. pitch is in bytes.
  Bitmap16(uint16_t* pixels, int32_t width, int32_t height, int32_t pitch);
  ~Bitmap16();
  Bitmap16(const Bitmap16&) = delete;
  Bitmap16& operator=(const Bitmap16&) = delete;

  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  int32_t pitch() const { return m_pitch; }
  // Null for a bitmap without pixels (width or height 0).
  uint16_t* pixels() const { return m_pixels; }
  bool owns_pixels() const { return m_owned; }

  // Row y, 0 ≤ y < height (callers clip).
  uint16_t* row(int32_t y) const {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(m_pixels) +
                                       static_cast<intptr_t>(y) * m_pitch);
  }
  uint16_t& at(int32_t x, int32_t y) const { return row(y)[x]; }

 private:
  friend std::unique_ptr<Bitmap16> allocate_bitmap(int32_t width, int32_t height, bool cleared);
  struct Owned {};
  Bitmap16(Owned, uint16_t* pixels, int32_t width, int32_t height);

  uint16_t* m_pixels = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_pitch = 0;
  bool m_owned = false;
};

// A bitmap owning a fresh heap block of pitch × height bytes whose values
// are not initialised. Null when memory runs out, when a side is negative or
// above Bitmap16::kMaxSide. A side of 0 gives a bitmap without pixels.
std::unique_ptr<Bitmap16> create_bitmap(int32_t width, int32_t height);

// The same with every pixel 0.
std::unique_ptr<Bitmap16> create_cleared_bitmap(int32_t width, int32_t height);

}  // namespace teldora
