#pragma once
// Darkens every pixel to about k/16 of each channel, k = 0..16, from shifts,
// masks and adds only (the Application dims the screen under an overlay with
// it). With M1 = (x >> 4) & 0x0861, M2 = (x >> 3) & 0x18E3,
// M4 = (x >> 2) & 0x39E7, M8 = (x >> 1) & 0x7BEF and B = 0x0861:
//
//   k  0: 0             k  9: M8 + M1 + B
//   k  1: M1            k 10: M8 + M2 + B
//   k  2: M2            k 11: M8 + M2 + M1 + B
//   k  3: M4 - M1       k 12: x - M4
//   k  4: M4            k 13: x - M4 + M1
//   k  5: M4 + M1 + B   k 14: x - M2
//   k  6: M8 - M2       k 15: x - M1
//   k  7: M8 - M1       k 16: x
//   k  8: M8
//
// No step carries from one channel into the next, so the same formulas work
// on many pixels at once, one in each 16-bit lane of a vector.

#include <cstdint>

#include "gfx/in_place_op.h"

namespace teldora {

class FadeOp final : public InPlaceOp {
 public:
  // k = (level + 8) / 16 rounding toward zero, clamped to 0..16.
  explicit FadeOp(int level);

  int k() const { return m_k; }
  void apply(uint16_t* first, uint16_t* last) const override;

 private:
  int m_k;
};

// The one-pixel formula for k (clamped to 0..16).
uint16_t fade_pixel(int k, uint16_t x);

}  // namespace teldora
