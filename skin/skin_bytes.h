#pragma once
// Bounds-checked little-endian reads from a skin image, and the ordinal
// comparison of a wanted name with a terminated name stored in the image.
// Nothing here reads a byte outside [image, image + size).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace teldora::skin_bytes {

// Callers check offset + 2 <= size (resp. + 4) before these.
inline uint16_t u16(const uint8_t* image, uint32_t offset) {
  return static_cast<uint16_t>(image[offset] | (image[offset + 1] << 8));
}
inline uint32_t u32(const uint8_t* image, uint32_t offset) {
  return static_cast<uint32_t>(image[offset]) | (static_cast<uint32_t>(image[offset + 1]) << 8) |
         (static_cast<uint32_t>(image[offset + 2]) << 16) |
         (static_cast<uint32_t>(image[offset + 3]) << 24);
}

// True when [offset, offset + length) lies inside an image of size bytes;
// safe against overflow.
inline bool fits(uint32_t size, uint64_t offset, uint64_t length) {
  return offset <= size && length <= size - offset;
}

// Ordinal comparison of wanted with the name at offset: code unit by code
// unit as unsigned 16-bit values, a prefix ordering first. Broken when the
// stored name has no terminator inside the image.
enum class Order { Less, Equal, Greater, Broken };

inline Order compare_name(std::u16string_view wanted, const uint8_t* image, uint32_t size,
                          uint32_t offset) {
  // Units of the stored name that lie inside the image.
  const size_t available = offset < size ? (size - offset) / 2 : 0;
  const uint8_t* stored = image + offset;
  const size_t n = wanted.size();
  for (size_t i = 0; i < available; ++i) {
    const uint16_t unit = static_cast<uint16_t>(stored[2 * i] | stored[2 * i + 1] << 8);
    if (i == n) return unit == 0 ? Order::Equal : Order::Less;
    const uint16_t w = static_cast<uint16_t>(wanted[i]);
    if (w != unit) return unit == 0 ? Order::Greater : (w < unit ? Order::Less : Order::Greater);
  }
  return Order::Broken;
}

// The terminated string at offset, or none when it runs off the image. The
// byte just past the terminator is stored in *end when end is given.
inline std::optional<std::u16string> read_string(const uint8_t* image, uint32_t size,
                                                 uint32_t offset, uint32_t* end = nullptr) {
  std::u16string text;
  uint64_t at = offset;
  for (;; at += 2) {
    if (at + 2 > size) return std::nullopt;
    const uint16_t unit = u16(image, static_cast<uint32_t>(at));
    if (unit == 0) break;
    text.push_back(static_cast<char16_t>(unit));
  }
  if (end) *end = static_cast<uint32_t>(at + 2);
  return text;
}

// Length in code units of the terminated string at offset, or none.
inline std::optional<uint32_t> string_length(const uint8_t* image, uint32_t size,
                                             uint32_t offset) {
  uint64_t at = offset;
  for (uint32_t n = 0;; ++n, at += 2) {
    if (at + 2 > size) return std::nullopt;
    if (u16(image, static_cast<uint32_t>(at)) == 0) return n;
  }
}

}  // namespace teldora::skin_bytes
