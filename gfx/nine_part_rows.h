#pragma once
// The row walk of a nine-part picture, once both axes are planned: each
// destination row is drawn from one bitmap row as up to three parts (start,
// tiled middle, end), through the span operation.
//
// What the walk draws is what drawing every pixel through the operation
// draws; it only finds cheaper ways to the same pixels. For each bitmap row
// it makes, once, the row of source pixels that the visible destination row
// reads (the parts side by side, the middle tiled), unless the bitmap row
// already holds them side by side. Parts whose pixels the operation draws
// whatever lies below (SpanOp::overwrites) are copied, from a destination
// row drawn earlier from the same bitmap row where there is one; the others
// go through the operation, neighbouring parts of the same kind as one span.

#include <cstdint>

#include "gfx/nine_plan.h"
#include "gfx/point.h"

namespace teldora {

class Bitmap16;
class SpanOp;
struct SourceKinds;

// The picture's bitmap with its kinds, its ordered middle-strip corners p1
// and p2 (scaled by 2^shift) and shift; px and py are the plans of the two
// axes, both with pixels to draw (size > 0) and inside dst. Callers clip.
void draw_nine_part_rows(const Bitmap16& dst, const Bitmap16& bitmap, const SourceKinds& kinds,
                         const NinePlan& px, const NinePlan& py, Point p1, Point p2, int32_t shift,
                         const SpanOp& op);

}  // namespace teldora
