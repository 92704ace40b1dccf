#include "gfx/fill_op.h"

#include <cwchar>

#include "gfx/pixel.h"

namespace teldora {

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
  std::wmemset(reinterpret_cast<wchar_t*>(first), wchar_t(uint32_t(p) | (uint32_t(p) << 16)), pairs);
  first += 2 * pairs;
  if (first < last) *first = p;
}

}  // namespace teldora
