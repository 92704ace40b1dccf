#pragma once
// The measure of an element along one axis: the size it would like
// (natural) and the size below which it should not be squeezed (minimum).
// Only tables look at the minimum.

#include <cstdint>

namespace teldora {

struct MeasurePair {
  int32_t natural = 0;
  int32_t minimum = 0;

  constexpr bool operator==(const MeasurePair&) const = default;
};

}  // namespace teldora
