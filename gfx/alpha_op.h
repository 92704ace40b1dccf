#pragma once
// The colour-keyed and translucent copies, chosen by a skin's alpha value.
//
// level 0: d if s = KEY, else s
// level 1: d if s = KEY; s if s has MARK; else s + ((d >> 2) & 0x39E7)
// level 2: d if s = KEY; s if s has MARK; else s + ((d >> 1) & 0x7BEF)
// level 3: d if s = KEY; s if s has MARK; else s + both of the above
// level 4: s if s has MARK, else d (the key has no special meaning)
//
// The masks keep, for every channel at once, the bits that survive the
// shift, so nothing moves from one channel into the next. Sums are modulo
// 2^16. The five rules exist once each; an AlphaOp only points at one.

#include <cstdint>
#include <memory>

#include "gfx/span_op.h"

namespace teldora {

class AlphaOp final : public SpanOp {
 public:
  // level is clamped to 0..4.
  explicit AlphaOp(int level);

  int level() const { return m_level; }

  void copy_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src) const override;
  void scaled_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src_row, int32_t fx,
                   int32_t step) const override;
  void shifted_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n,
                    int32_t shift) const override;
  void wrapped_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n, int32_t shift,
                    int32_t wrap_start, int32_t wrap_end) const override;
  std::unique_ptr<SpanOp> clone() const override;
  // Level 0 without a keyed pixel, levels 1 to 3 without a keyed pixel and
  // with every pixel marked, level 4 with every pixel marked.
  bool overwrites(const SourceKinds& source) const override;
  // Over a source without the key, levels 1 to 3 skip the test for it.
  const SpanOp& for_source(const SourceKinds& source) const override;

 private:
  int m_level;
  const SpanOp* m_rule;
};

// level = alpha / 64 (rounding toward zero), clamped to 0..4: 0-63 give 0,
// 64-127 give 1, 128-191 give 2, 192-255 give 3, 256 and more give 4.
std::unique_ptr<AlphaOp> make_alpha_op(int alpha);

// One pixel of a level's rule, for callers that need a single value.
uint16_t alpha_pixel(int level, uint16_t d, uint16_t s);

}  // namespace teldora
