/*
 * Works out one axis of a nine-part picture. The full, unclipped length is divided into start,
 * middle and end first, and the leading and trailing clips are cut from those parts afterwards, so
 * a partly covered picture keeps its layout.
 */
#include "gfx/nine_plan.h"

#include <algorithm>

namespace teldora {

NinePlan make_nine_plan(int32_t pos, int32_t size, int32_t p0, int32_t p1, int32_t p2, int32_t p3,
                        int32_t vis_start, int32_t vis_end) {
  NinePlan plan;
  plan.pos = pos;
  plan.size = size;
  plan.start_src = p0;
  const int32_t start_len = p1 - p0;
  const int32_t end_len = p3 - p2;
  const int32_t strip = p2 - p1;

  if (int64_t(size) > int64_t(start_len) + end_len) {
    plan.start = start_len;
    plan.end = end_len;
    plan.end_src = p2;
  } else {
    // Too small for both fixed parts: they share the room, the start taking
    // the odd pixel.
    int32_t l = size / 2;
    int32_t m = (size - 1) / 2;
    if (l > start_len) {
      m += l - start_len;
      l = start_len;
    }
    if (m > end_len) {
      l += m - end_len;
      m = end_len;
    }
    plan.start = l;
    plan.end = m;
    // A shortened end keeps its trailing pixels: p3 = 30 and m = 4 read from 26.
    plan.end_src = p3 - m;
  }
  plan.middle = size - plan.start - plan.end;

  if (pos < vis_start) {
    const int32_t skip = vis_start - pos;
    plan.pos = vis_start;
    plan.size = size - skip;
    if (skip < plan.start) {
      plan.start -= skip;
      plan.start_src = p0 + skip;
    } else {
      const int32_t d = skip - plan.start;
      plan.start = 0;
      if (d < plan.middle) {
        plan.middle -= d;
        // The tiling goes on as if nothing were clipped: 23 skipped middle pixels over a strip of
        // 10 give offset 3.
        plan.phase = strip > 0 ? d % strip : 0;
      } else {
        const int32_t e = d - plan.middle;
        plan.middle = 0;
        if (e < plan.end) {
          plan.end -= e;
          plan.end_src += e;
        } else {
          plan.end = 0;
          plan.size = 0;
        }
      }
    }
  }

  if (int64_t(plan.pos) + plan.size > vis_end) {
    int32_t excess = int32_t(int64_t(plan.pos) + plan.size - vis_end);
    plan.size -= excess;
    // Cuts from the outside in: an excess of 8 with an end of 5 takes those 5, then 3 from the
    // middle.
    for (int32_t* part : {&plan.end, &plan.middle, &plan.start}) {
      const int32_t take = std::min(excess, *part);
      *part -= take;
      excess -= take;
    }
  }
  return plan;
}

}  // namespace teldora
