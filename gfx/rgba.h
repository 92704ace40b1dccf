#pragma once
// A colour of 8 bits per channel, in the order red, green, blue, alpha.

#include <cstdint>

namespace teldora {

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;

  constexpr bool operator==(const Rgba&) const = default;
};

}  // namespace teldora
