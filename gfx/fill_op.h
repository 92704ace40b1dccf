#pragma once
// Sets every pixel of the span to one RGB565 value, two pixels per word.

#include "gfx/in_place_op.h"
#include "gfx/rgba.h"

namespace teldora {

class FillOp final : public InPlaceOp {
 public:
  // The colour's RGB565 value; alpha is not used.
  explicit FillOp(Rgba color);
  static FillOp with_pixel(uint16_t pixel);

  uint16_t pixel() const { return m_pixel; }
  void apply(uint16_t* first, uint16_t* last) const override;

 private:
  FillOp() = default;
  uint16_t m_pixel = 0;
};

}  // namespace teldora
