#pragma once
// The rectangle operations: they translate and clip to the target's
// clipping rectangle, then hand each visible row span to a span or in-place
// operation. Positions and sizes are in the target bitmap's pixels. Nothing
// is written outside [clip_min, clip_max), and nothing happens when the
// target or the source has no bitmap.

#include "gfx/point.h"

namespace teldora {

class Bitmap16;
class InPlaceOp;
class RenderSurface;
class SpanOp;

// Applies op to every visible row span of the rectangle.
void apply_rect(RenderSurface& target, Point position, Point size, const InPlaceOp& op);

// Copies the whole source bitmap, from its top-left pixel, to position.
void blit(const RenderSurface& source, RenderSurface& target, Point position, const SpanOp& op);

// Copies the part of source starting at source_origin, at most size pixels
// (cut at the source's edges), to position. A negative origin or size
// copies nothing.
void blit_rect(const Bitmap16& source, Point source_origin, Point size, RenderSurface& target,
               Point position, const SpanOp& op);

// Copies the whole source scaled to size at position, nearest-neighbour by
// truncation of a 10-bit fixed point.
void blit_scaled(const RenderSurface& source, RenderSurface& target, Point position, Point size,
                 const SpanOp& op);

}  // namespace teldora
