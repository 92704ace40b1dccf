#pragma once
// How a child sits inside its parent along one axis, by its Anchor mode
// (skin/vocabulary.h). Sizes that would be negative are 0. Positions are offsets from
// the parent's near edge; all values are plain pixels (skins arrive scaled).
//
//  mode                size                              position
//  0 MIN_SIDE          natural, ≤ parent − min           min
//  1 BOTH_SIDE         parent − min − max                min
//  2 MAX_SIDE          natural, ≤ parent − max           parent − size − max, ≥ 0
//  3 RATIO             natural, ≤ parent − min − max     min
//  4 CENTER            natural, ≤ parent − min − max     min + free / 2 (when ≥ 1)
//  5 MIN_SIDE_NO_SIZE  natural                           min
//  6 MAX_SIDE_NO_SIZE  natural                           parent − size − max, ≥ 0
//  7 BOTH_SIDE_NO_SIZE parent − min − max                min
//
// The three NO_SIZE modes make overlays: they need no room in the parent.

#include <cstdint>

#include "skin/vocabulary.h"

namespace teldora {

// The axis a placement runs along.
enum class Axis { X, Y };

// The room the child needs in its parent: min + natural + max, 0 for the NO_SIZE modes.
int32_t anchor_need(Anchor mode, int32_t border_min, int32_t natural, int32_t border_max);

// The child's size along the axis inside a parent of that size.
int32_t anchor_size(Anchor mode, int32_t border_min, int32_t natural, int32_t border_max,
                    int32_t parent);

// The child's offset from the parent's near edge, given its size.
int32_t anchor_pos(Anchor mode, int32_t border_min, int32_t size, int32_t border_max,
                   int32_t parent);

}  // namespace teldora
