#pragma once
// RGB565 pixels: red in bits 15-11, green in 10-5, blue in 4-0.

#include <cstdint>

#include "gfx/rgba.h"

namespace teldora {

// Keyed operations leave the destination unchanged where the source is this.
inline constexpr uint16_t kColorKey = 0xF81F;
// The lowest green bit: set on every pixel that must stay opaque under the
// alpha rules (the text renderer sets it on what text changed).
inline constexpr uint16_t kOpacityMark = 0x0020;

constexpr uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

constexpr uint16_t rgb565(Rgba color) { return rgb565(color.r, color.g, color.b); }

}  // namespace teldora
