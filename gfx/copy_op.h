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
  std::unique_ptr<SpanOp> clone() const override;
};

}  // namespace teldora
