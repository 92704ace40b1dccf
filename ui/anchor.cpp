/*
 * Places a child along one axis in plain integer arithmetic, with no state kept. The size comes
 * first, since the position takes it as input. For modes anchored to the far side or the centre, a
 * different size would shift the child.
 */
#include "ui/anchor.h"

#include <algorithm>

namespace teldora {

int32_t anchor_need(Anchor mode, int32_t border_min, int32_t natural, int32_t border_max) {
  switch (mode) {
    case Anchor::MinSideNoSize:
    case Anchor::MaxSideNoSize:
    case Anchor::BothSideNoSize:
      return 0;
    default:
      return border_min + natural + border_max;
  }
}

int32_t anchor_size(Anchor mode, int32_t border_min, int32_t natural, int32_t border_max,
                    int32_t parent) {
  int32_t size;
  switch (mode) {
    case Anchor::MinSide:
      size = std::min(natural, parent - border_min);
      break;
    case Anchor::MaxSide:
      size = std::min(natural, parent - border_max);
      break;
    case Anchor::Ratio:
    case Anchor::Center:
      size = std::min(natural, parent - border_min - border_max);
      break;
    case Anchor::MinSideNoSize:
    case Anchor::MaxSideNoSize:
      size = natural;
      break;
    default:  // BOTH_SIDE and BOTH_SIDE_NO_SIZE
      size = parent - border_min - border_max;
      break;
  }
  // Borders wider than the parent give a negative room: parent 20 with border_min 30 yields -10,
  // returned as 0.
  return std::max(size, 0);
}

int32_t anchor_pos(Anchor mode, int32_t border_min, int32_t size, int32_t border_max,
                   int32_t parent) {
  switch (mode) {
    case Anchor::MaxSide:
    case Anchor::MaxSideNoSize: {
      const int32_t pos = parent - size - border_max;
      // A child too long for the parent starts at 0: 50 - 60 - 5 = -15 becomes 0.
      return pos > 0 ? pos : 0;
    }
    case Anchor::Center: {
      // Truncated: an odd free pixel goes after the child.
      const int32_t half = (parent - border_min - size - border_max) / 2;
      // Parent 100, borders 10 and size 41 leave 39 free; half is 19, so the child starts at 29.
      return border_min + (half >= 1 ? half : 0);
    }
    default:
      return border_min;
  }
}

}  // namespace teldora
