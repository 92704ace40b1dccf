#pragma once
// Puts rendered text back: a pixel the text left unchanged stays as it was,
// a changed one is written with the opacity mark, so text stays opaque under
// the alpha rules. rule(d, s) = s if s = d, else s | kOpacityMark.

#include "gfx/pixel.h"
#include "gfx/rule_span_op.h"

namespace teldora {

struct TextMarkRule {
  static uint16_t apply(uint16_t d, uint16_t s) {
    return s == d ? s : uint16_t(s | kOpacityMark);
  }
};

class TextMarkOp final : public RuleSpanOp<TextMarkRule> {
 public:
  std::unique_ptr<SpanOp> clone() const override { return std::make_unique<TextMarkOp>(); }
};

}  // namespace teldora
