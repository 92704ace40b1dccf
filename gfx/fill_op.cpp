#include "gfx/fill_op.h"

#include "gfx/pixel.h"
#include "gfx/word_loop.h"

namespace teldora {

FillOp::FillOp(Rgba color) : m_pixel(rgb565(color)) {}

FillOp FillOp::with_pixel(uint16_t pixel) {
  FillOp op;
  op.m_pixel = pixel;
  return op;
}

void FillOp::apply(uint16_t* first, uint16_t* last) const {
  const uint16_t p = m_pixel;
  const uint32_t pair = uint32_t(p) | (uint32_t(p) << 16);
  for_pixel_pairs(
      first, last, [p](uint16_t) { return p; }, [pair](uint32_t) { return pair; });
}

}  // namespace teldora
