#pragma once
// A span operation: what a destination pixel becomes given a source pixel.
//
// Rectangle operations (blits, scaled blits, nine-part pictures) clip and
// walk rows, then hand each destination row span to one of these. A span
// operation never clips and never looks beyond the span it is given; it is
// chosen once per element, so the virtual call is paid per row, not per
// pixel.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace teldora {

// What a source's pixels hold, as far as the rules care.
struct SourceKinds {
  bool has_key = true;      // some pixel is the colour key
  bool all_marked = false;  // every pixel carries the opacity mark
};

// The kinds of the n pixels from first (no key and all marked when n is 0).
SourceKinds kinds_of(const uint16_t* first, ptrdiff_t n);

class SpanOp {
 public:
  virtual ~SpanOp() = default;

  // dst[i] ← rule(dst[i], src[i]) for i < dst_last − dst_first.
  virtual void copy_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src) const = 0;

  // dst[i] ← rule(dst[i], src_row[fx >> 10]), then fx += step (10 fraction
  // bits).
  virtual void scaled_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src_row,
                           int32_t fx, int32_t step) const = 0;

  // dst[i] ← rule(dst[i], src_row[(x + i) >> shift]) for i < n: a picture
  // drawn at 2^shift times its size.
  virtual void shifted_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n,
                            int32_t shift) const = 0;

  // dst[i] ← rule(dst[i], src_row[x >> shift]), then x steps by one and goes
  // back to wrap_start when it reaches wrap_end: the tiled middle of a
  // nine-part picture. Needs wrap_start < wrap_end and wrap_start ≤ x <
  // wrap_end.
  virtual void wrapped_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n,
                            int32_t shift, int32_t wrap_start, int32_t wrap_end) const = 0;

  virtual std::unique_ptr<SpanOp> clone() const = 0;

  // True when rule(d, s) = s for every pixel s of such a source: what is
  // drawn then does not depend on the destination, so a rectangle operation
  // may copy a row or a tile it has drawn already instead of drawing it
  // again. False unless the rule says so.
  virtual bool overwrites(const SourceKinds& source) const {
    (void)source;
    return false;
  }

  // An operation that draws over a source of such kinds what this one
  // draws, perhaps with less work per pixel; this one where there is none.
  // It lives at least as long as this one.
  virtual const SpanOp& for_source(const SourceKinds& source) const {
    (void)source;
    return *this;
  }
};

}  // namespace teldora
