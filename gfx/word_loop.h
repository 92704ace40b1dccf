#pragma once
// Walks a span of 16-bit pixels two at a time as 32-bit words: a first pixel
// at an address that is not a multiple of 4 and a last odd pixel go one by
// one, everything between as aligned words. The word function must give, in
// each half, what the pixel function gives for that pixel.

#include <cstddef>
#include <cstdint>

namespace teldora {

// A 32-bit word that may alias the 16-bit pixels it is read over.
typedef uint32_t __attribute__((may_alias)) PixelPair;

template <typename PixelFn, typename WordFn>
inline void for_pixel_pairs(uint16_t* first, uint16_t* last, PixelFn pixel, WordFn word) {
  if (first >= last) return;
  if (reinterpret_cast<uintptr_t>(first) & 2) {
    *first = pixel(*first);
    ++first;
  }
  const size_t pairs = size_t(last - first) / 2;
  PixelPair* words = reinterpret_cast<PixelPair*>(first);
  // A plain counted loop over aligned words: the compiler turns it into
  // vector code.
  for (size_t i = 0; i < pairs; ++i) words[i] = word(words[i]);
  first += 2 * pairs;
  if (first < last) *first = pixel(*first);
}

}  // namespace teldora
