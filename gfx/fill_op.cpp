#include "gfx/fill_op.h"

#include <cwchar>

#include "gfx/pixel.h"

namespace teldora {

namespace {

// Spans of more pixel pairs than this, more than a core's own cache holds,
// are filled with the processor's string store where there is one.
constexpr size_t kLargeFillPairs = size_t(256) << 10;  // 1 MiB

void fill_pairs(uint32_t* first, uint32_t pair, size_t pairs) {
#if defined(__x86_64__)
  // The wide fill stores vector by vector, each cache line read before it
  // is overwritten; the string store writes whole lines without reading
  // them, which is what makes memset faster on blocks larger than the
  // caches (memset only repeats one byte, a pixel is two).
  if (pairs >= kLargeFillPairs) {
    asm volatile("rep stosl" : "+D"(first), "+c"(pairs) : "a"(pair) : "memory");
    return;
  }
#endif
  std::wmemset(reinterpret_cast<wchar_t*>(first), wchar_t(pair), pairs);
}

}  // namespace

FillOp::FillOp(Rgba color) : m_pixel(rgb565(color)) {}

FillOp FillOp::with_pixel(uint16_t pixel) {
  FillOp op;
  op.m_pixel = pixel;
  return op;
}

void FillOp::apply(uint16_t* first, uint16_t* last) const {
  if (first >= last) return;
  const uint16_t p = m_pixel;
  // Two pixels a word, the words written by the C library's wide fill (a
  // wchar_t is 32 bits here), which goes at memset's speed whatever the
  // compiler makes of a loop.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  if (reinterpret_cast<uintptr_t>(first) & 2) *first++ = p;
  const size_t pairs = size_t(last - first) / 2;
  const uint32_t pair = uint32_t(p) | (uint32_t(p) << 16);
  fill_pairs(reinterpret_cast<uint32_t*>(first), pair, pairs);
  first += 2 * pairs;
  if (first < last) *first = p;
}

}  // namespace teldora
