#pragma once
// The four span loops for one per-pixel rule. Rule is a type with
// static uint16_t apply(uint16_t d, uint16_t s); the loops inline it, so each
// rule costs its shifts, masks and adds per pixel and nothing else. A rule
// that also has a lane form (gfx/pixel_lanes.h) draws its plain spans many
// pixels at a time.

#include <cstddef>

#include "gfx/pixel_lanes.h"
#include "gfx/span_op.h"

namespace teldora {

template <typename Rule, typename Base = SpanOp>
class RuleSpanOp : public Base {
 public:
  void copy_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src) const override {
    if constexpr (RuleWithLanes<Rule>) {
      if (dst_last > dst_first) rule_span<Rule>(dst_first, src, dst_last - dst_first);
    } else {
      // Counted and free of aliasing, so that the rule is vectorised.
      uint16_t* __restrict d = dst_first;
      const uint16_t* __restrict s = src;
      const ptrdiff_t n = dst_last - dst_first;
      for (ptrdiff_t i = 0; i < n; ++i) d[i] = Rule::apply(d[i], s[i]);
    }
  }

  void scaled_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src_row, int32_t fx,
                   int32_t step) const override {
    for (uint16_t* d = dst_first; d < dst_last; ++d, fx += step)
      *d = Rule::apply(*d, src_row[fx >> 10]);
  }

  void shifted_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n,
                    int32_t shift) const override {
    if (shift == 0) {
      copy_span(dst, dst + (n > 0 ? n : 0), src_row + x);
      return;
    }
    for (int32_t i = 0; i < n; ++i) dst[i] = Rule::apply(dst[i], src_row[(x + i) >> shift]);
  }

  void wrapped_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n, int32_t shift,
                    int32_t wrap_start, int32_t wrap_end) const override {
    // Run by run up to the wrap, each run a plain span the rule vectorises
    // in, instead of a test per pixel.
    if (wrap_start >= wrap_end) return;
    if (x < wrap_start || x >= wrap_end) x = wrap_start;
    while (n > 0) {
      const int32_t run = n < wrap_end - x ? n : wrap_end - x;
      this->shifted_span(dst, src_row, x, run, shift);
      dst += run;
      n -= run;
      x = wrap_start;
    }
  }
};

}  // namespace teldora
