#pragma once
// How a nine-part picture fills one axis of a rectangle: a fixed start part,
// a middle part that tiles the source strip [p1, p2) (never stretched) and a
// fixed end part, after the leading and trailing clips.
//
// Picture coordinates are already multiplied by 2^shift; callers give
// 0 ≤ p0 ≤ p1 ≤ p2 ≤ p3.

#include <cstdint>

namespace teldora {

struct NinePlan {
  int32_t pos = 0;        // first visible destination pixel
  int32_t size = 0;       // visible pixels: start + middle + end
  int32_t start = 0;      // pixels of the start part
  int32_t middle = 0;     // pixels of the tiled middle part
  int32_t end = 0;        // pixels of the end part
  int32_t start_src = 0;  // source coordinate of the first start pixel
  int32_t end_src = 0;    // source coordinate of the first end pixel
  int32_t phase = 0;      // offset into the middle strip of the first middle pixel

  bool operator==(const NinePlan&) const = default;
};

// The plan for the destination [pos, pos + size) with the visible part
// [vis_start, vis_end), which lies within it and is not empty.
NinePlan make_nine_plan(int32_t pos, int32_t size, int32_t p0, int32_t p1, int32_t p2, int32_t p3,
                        int32_t vis_start, int32_t vis_end);

}  // namespace teldora
