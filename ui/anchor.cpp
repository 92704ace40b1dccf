#include "ui/anchor.h"

#include <algorithm>

#include "skin/vocabulary.h"

namespace teldora {

int32_t anchor_need(int32_t mode, int32_t border_min, int32_t natural, int32_t border_max) {
  switch (mode) {
    case AnchorMinSideNoSize:
    case AnchorMaxSideNoSize:
    case AnchorBothSideNoSize:
      return 0;
    default:
      return border_min + natural + border_max;
  }
}

int32_t anchor_size(int32_t mode, int32_t border_min, int32_t natural, int32_t border_max,
                    int32_t parent) {
  int32_t size;
  switch (mode) {
    case AnchorMinSide:
      size = std::min(natural, parent - border_min);
      break;
    case AnchorMaxSide:
      size = std::min(natural, parent - border_max);
      break;
    case AnchorRatio:
    case AnchorCenter:
      size = std::min(natural, parent - border_min - border_max);
      break;
    case AnchorMinSideNoSize:
    case AnchorMaxSideNoSize:
      size = natural;
      break;
    default:  // BOTH_SIDE, BOTH_SIDE_NO_SIZE and anything unknown
      size = parent - border_min - border_max;
      break;
  }
  return std::max(size, 0);
}

int32_t anchor_pos(int32_t mode, int32_t border_min, int32_t size, int32_t border_max,
                   int32_t parent) {
  switch (mode) {
    case AnchorMaxSide:
    case AnchorMaxSideNoSize: {
      const int32_t pos = parent - size - border_max;
      return pos > 0 ? pos : 0;
    }
    case AnchorCenter: {
      // Truncated: an odd free pixel goes after the child.
      const int32_t half = (parent - border_min - size - border_max) / 2;
      return border_min + (half >= 1 ? half : 0);
    }
    default:
      return border_min;
  }
}

}  // namespace teldora
