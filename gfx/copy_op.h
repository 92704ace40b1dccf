#pragma once
// The plain copy: rule(d, s) = s.

#include "gfx/rule_span_op.h"

namespace teldora {

struct CopyRule {
  static uint16_t apply(uint16_t, uint16_t s) { return s; }
};

class CopyOp final : public RuleSpanOp<CopyRule> {
 public:
  void copy_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src) const override;
  // One period is drawn, then doubled with memcpy from what is drawn.
  void wrapped_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n, int32_t shift,
                    int32_t wrap_start, int32_t wrap_end) const override;
  std::unique_ptr<SpanOp> clone() const override;
  bool overwrites(const SourceKinds&) const override { return true; }
};

}  // namespace teldora
