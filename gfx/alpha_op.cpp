/*
 * Combines spans of 16-bit source pixels with the destination under one of five per-pixel rules.
 * Each rule struct holds its formula twice, as apply for one pixel and as lanes for a vector of
 * them, and AlphaRule plugs it into RuleSpanOp, which supplies the span methods. The rule objects
 * are constants shared by the AlphaOps; an AlphaOp picks one by level when constructed and
 * forwards its spans there. for_source can hand out a cheaper rule for a source without the key,
 * while alpha_pixel calls the formulas directly.
 */
#include "gfx/alpha_op.h"

#include <algorithm>

#include "gfx/pixel.h"
#include "gfx/rule_span_op.h"

namespace teldora {

namespace {

// Written as selects without early returns. Each rule also has its lane
// form (gfx/pixel_lanes.h): the same formula with the choices as masks.
constexpr uint16_t kQuarterMask = 0x39E7;
// Example of what the mask removes: d = 0x0800, the lowest red bit, shifts to 0x0400, the highest
// green bit, and is cleared.
constexpr uint16_t kHalfMask = 0x7BEF;

constexpr uint16_t quarter(uint16_t d) { return (d >> 2) & kQuarterMask; }
constexpr uint16_t half(uint16_t d) { return (d >> 1) & kHalfMask; }
constexpr bool marked(uint16_t s) { return (s & kOpacityMark) != 0; }

struct Level0 {
  static uint16_t apply(uint16_t d, uint16_t s) { return s == kColorKey ? d : s; }
  template <typename V>
  static void lanes(V& d, const V& s) {
    // A vector comparison gives all ones in a true lane and zero in a false one. The select below
    // then yields s ^ d ^ s = d where s is the key, and s elsewhere, without a branch.
    const V key = (V)(s == kColorKey);
    d = s ^ ((d ^ s) & key);
  }
};
struct Level1 {
  static uint16_t apply(uint16_t d, uint16_t s) {
    const uint16_t r = marked(s) ? s : uint16_t(s + quarter(d));
    // The key is tested last, so it wins over the mark whichever way r was chosen.
    return s == kColorKey ? d : r;
  }
  template <typename V>
  static void lanes(V& d, const V& s) {
    const V unmarked = (V)((s & kOpacityMark) == 0);
    const V key = (V)(s == kColorKey);
    // In marked lanes the share of d is masked to 0, so the same addition leaves s unchanged
    // there.
    const V r = s + (((d >> 2) & kQuarterMask) & unmarked);
    d = r ^ ((d ^ r) & key);
  }
};
struct Level2 {
  static uint16_t apply(uint16_t d, uint16_t s) {
    const uint16_t r = marked(s) ? s : uint16_t(s + half(d));
    return s == kColorKey ? d : r;
  }
  template <typename V>
  static void lanes(V& d, const V& s) {
    const V unmarked = (V)((s & kOpacityMark) == 0);
    const V key = (V)(s == kColorKey);
    const V r = s + (((d >> 1) & kHalfMask) & unmarked);
    d = r ^ ((d ^ r) & key);
  }
};
struct Level3 {
  static uint16_t apply(uint16_t d, uint16_t s) {
    // Each share is rounded down before they are added: a five-bit channel of 31 gives 7 + 15 =
    // 22. Nothing saturates, so the channel in s must leave room for that share or the sum carries
    // into its neighbour.
    const uint16_t r = marked(s) ? s : uint16_t(s + quarter(d) + half(d));
    return s == kColorKey ? d : r;
  }
  template <typename V>
  static void lanes(V& d, const V& s) {
    const V unmarked = (V)((s & kOpacityMark) == 0);
    const V key = (V)(s == kColorKey);
    const V r = s + ((((d >> 2) & kQuarterMask) + ((d >> 1) & kHalfMask)) & unmarked);
    d = r ^ ((d ^ r) & key);
  }
};
struct Level4 {
  static uint16_t apply(uint16_t d, uint16_t s) { return marked(s) ? s : d; }
  template <typename V>
  static void lanes(V& d, const V& s) {
    const V mark = (V)((s & kOpacityMark) != 0);
    // Here a set lane takes s and a clear one keeps d, the opposite of the key selects above.
    d = d ^ ((s ^ d) & mark);
  }
};

// Levels 1 to 3 over a source without the key: the same pixels without the
// test for it.
struct KeylessLevel1 {
  // Use only where the source holds no key: a keyed pixel would be copied or added here instead of
  // leaving d alone.
  static uint16_t apply(uint16_t d, uint16_t s) { return marked(s) ? s : uint16_t(s + quarter(d)); }
  template <typename V>
  static void lanes(V& d, const V& s) {
    d = s + (((d >> 2) & kQuarterMask) & (V)((s & kOpacityMark) == 0));
  }
};
struct KeylessLevel2 {
  static uint16_t apply(uint16_t d, uint16_t s) { return marked(s) ? s : uint16_t(s + half(d)); }
  template <typename V>
  static void lanes(V& d, const V& s) {
    d = s + (((d >> 1) & kHalfMask) & (V)((s & kOpacityMark) == 0));
  }
};
struct KeylessLevel3 {
  static uint16_t apply(uint16_t d, uint16_t s) {
    return marked(s) ? s : uint16_t(s + quarter(d) + half(d));
  }
  template <typename V>
  static void lanes(V& d, const V& s) {
    d = s + ((((d >> 2) & kQuarterMask) + ((d >> 1) & kHalfMask)) & (V)((s & kOpacityMark) == 0));
  }
};

// The rules themselves; AlphaOp forwards to one of them.
template <typename Rule>
class AlphaRule final : public RuleSpanOp<Rule> {
 public:
  std::unique_ptr<SpanOp> clone() const override { return std::make_unique<AlphaRule>(); }
};

const AlphaRule<Level0> kLevel0;
const AlphaRule<Level1> kLevel1;
const AlphaRule<Level2> kLevel2;
const AlphaRule<Level3> kLevel3;
const AlphaRule<Level4> kLevel4;
// Indexed by level, so the order must stay 0 to 4.
const SpanOp* const kRules[5] = {&kLevel0, &kLevel1, &kLevel2, &kLevel3, &kLevel4};
const AlphaRule<KeylessLevel1> kKeylessLevel1;
const AlphaRule<KeylessLevel2> kKeylessLevel2;
const AlphaRule<KeylessLevel3> kKeylessLevel3;
// Levels 0 and 4 keep their usual rules; level 4 has no key test to drop.
const SpanOp* const kKeylessRules[5] = {&kLevel0, &kKeylessLevel1, &kKeylessLevel2, &kKeylessLevel3,
                                        &kLevel4};

}  // namespace

// m_level is declared before m_rule and so is initialised first; the index into kRules is already
// clamped.
AlphaOp::AlphaOp(int level) : m_level(std::clamp(level, 0, 4)), m_rule(kRules[m_level]) {}

void AlphaOp::copy_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src) const {
  m_rule->copy_span(dst_first, dst_last, src);
}

void AlphaOp::scaled_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src_row,
                          int32_t fx, int32_t step) const {
  m_rule->scaled_span(dst_first, dst_last, src_row, fx, step);
}

void AlphaOp::shifted_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n,
                           int32_t shift) const {
  m_rule->shifted_span(dst, src_row, x, n, shift);
}

void AlphaOp::wrapped_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n,
                           int32_t shift, int32_t wrap_start, int32_t wrap_end) const {
  m_rule->wrapped_span(dst, src_row, x, n, shift, wrap_start, wrap_end);
}

// True only if no result pixel depends on d. At levels 1 to 3 a keyed pixel keeps d and an
// unmarked one adds part of it, so both must be absent; at level 4 just the unmarked ones keep d.
bool AlphaOp::overwrites(const SourceKinds& source) const {
  if (m_level == 0) return !source.has_key;
  if (m_level == 4) return source.all_marked;
  return !source.has_key && source.all_marked;
}

const SpanOp& AlphaOp::for_source(const SourceKinds& source) const {
  // The result may be this object itself, so it must not be used after the AlphaOp is gone.
  return source.has_key ? *this : *kKeylessRules[m_level];
}

std::unique_ptr<SpanOp> AlphaOp::clone() const { return std::make_unique<AlphaOp>(m_level); }

std::unique_ptr<AlphaOp> make_alpha_op(int alpha) {
  // Division rounds toward zero, so -63..63 give 0 before the clamp.
  return std::make_unique<AlphaOp>(std::clamp(alpha / 64, 0, 4));
}

uint16_t alpha_pixel(int level, uint16_t d, uint16_t s) {
  switch (std::clamp(level, 0, 4)) {
    case 0: return Level0::apply(d, s);
    case 1: return Level1::apply(d, s);
    case 2: return Level2::apply(d, s);
    case 3: return Level3::apply(d, s);
    // After the clamp, only level 4 gets here.
    default: return Level4::apply(d, s);
  }
}

}  // namespace teldora
