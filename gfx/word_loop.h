#pragma once
// Walks a span of 16-bit pixels two at a time as 32-bit words: a first pixel
// at an address that is not a multiple of 4 and a last odd pixel go one by
// one, everything between as aligned words. The word function must give, in
// each half, what the pixel function gives for that pixel.

#include <cstdint>
#include <cstring>

namespace teldora {

template <typename PixelFn, typename WordFn>
inline void for_pixel_pairs(uint16_t* first, uint16_t* last, PixelFn pixel, WordFn word) {
  if (first >= last) return;
  if (reinterpret_cast<uintptr_t>(first) & 2) {
    *first = pixel(*first);
    ++first;
  }
  while (last - first >= 2) {
    uint32_t w;
    // memcpy of 4 aligned bytes compiles to one load and one store, and
    // keeps the 16-bit buffer free of aliasing trouble.
    std::memcpy(&w, first, 4);
    w = word(w);
    std::memcpy(first, &w, 4);
    first += 2;
  }
  if (first < last) *first = pixel(*first);
}

}  // namespace teldora
