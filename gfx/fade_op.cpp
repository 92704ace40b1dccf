/*
 * Fades RGB565 pixels by a level reduced to k = 0..16. Each k has its own instantiation of the
 * formulas, and two tables turn the run-time k into the matching function: FadeOp::apply takes a
 * whole-span function, fade_pixel a single-pixel one. The formulas stand twice, in fade and in
 * FadeRule::lanes, and must agree for every K, or a span would differ from fade_pixel.
 */
#include "gfx/fade_op.h"

#include <algorithm>
#include <array>
#include <utility>

#include "gfx/pixel_lanes.h"

namespace teldora {

namespace {

// The formula for one pixel; FadeRule has it for many.
template <typename T, int K>
inline T fade(T x) {
  static_assert(sizeof(T) == 2);
  constexpr T m1 = 0x0861;
  constexpr T m2 = 0x18E3;
  constexpr T m4 = 0x39E7;
  constexpr T m8 = 0x7BEF;
  constexpr T b = 0x0861;
  // Each mask clears the bits a shift brings in from the channel above, so M1, M2, M4 and M8 hold
  // every channel divided by 16, 8, 4 and 2, rounded down.
  const T M1 = T(x >> 4) & m1;
  const T M2 = T(x >> 3) & m2;
  const T M4 = T(x >> 2) & m4;
  const T M8 = T(x >> 1) & m8;
  switch (K) {
    case 0: return 0;
    case 1: return M1;
    case 2: return M2;
    // No channel borrows here, as a quarter rounded down is never less than a sixteenth rounded
    // down.
    case 3: return T(M4 - M1);
    case 4: return M4;
    case 5: return T(M4 + M1 + b);
    // b adds 1 to red and blue and 3 to green against what the shifts cut off: red 31 gives 7 + 1
    // + 1 = 9, where 31 × 5/16 is 9.7.
    case 6: return T(M8 - M2);
    case 7: return T(M8 - M1);
    case 8: return M8;
    case 9: return T(M8 + M1 + b);
    case 10: return T(M8 + M2 + b);
    case 11: return T(M8 + M2 + M1 + b);
    case 12: return T(x - M4);
    case 13: return T(x - M4 + M1);
    case 14: return T(x - M2);
    case 15: return T(x - M1);
    default: return x;
  }
}

// The same formulas in 16-bit lanes, many pixels at a time.
template <int K>
struct FadeRule {
  static uint16_t apply(uint16_t x) { return fade<uint16_t, K>(x); }
  template <typename V>
  static void lanes(V& x) {
    const V M1 = (x >> 4) & uint16_t(0x0861);
    const V M2 = (x >> 3) & uint16_t(0x18E3);
    const V M4 = (x >> 2) & uint16_t(0x39E7);
    const V M8 = (x >> 1) & uint16_t(0x7BEF);
    constexpr uint16_t b = 0x0861;
    switch (K) {
      case 0: x = V{}; break;
      case 1: x = M1; break;
      case 2: x = M2; break;
      case 3: x = M4 - M1; break;
      case 4: x = M4; break;
      case 5: x = M4 + M1 + b; break;
      case 6: x = M8 - M2; break;
      case 7: x = M8 - M1; break;
      case 8: x = M8; break;
      case 9: x = M8 + M1 + b; break;
      case 10: x = M8 + M2 + b; break;
      case 11: x = M8 + M2 + M1 + b; break;
      case 12: x = x - M4; break;
      case 13: x = x - M4 + M1; break;
      case 14: x = x - M2; break;
      case 15: x = x - M1; break;
      default: break;
    }
  }
};

template <int K>
void fade_span(uint16_t* first, uint16_t* last) {
  if (last > first) in_place_span<FadeRule<K>>(first, last - first);
}

using SpanFn = void (*)(uint16_t*, uint16_t*);

template <int... K>
constexpr auto make_table(std::integer_sequence<int, K...>) {
  return std::array<SpanFn, sizeof...(K)>{&fade_span<K>...};
}

template <int... K>
constexpr auto make_pixel_table(std::integer_sequence<int, K...>) {
  return std::array<uint16_t (*)(uint16_t), sizeof...(K)>{&fade<uint16_t, K>...};
}

constexpr auto kSpans = make_table(std::make_integer_sequence<int, 17>{});
constexpr auto kPixels = make_pixel_table(std::make_integer_sequence<int, 17>{});

}  // namespace

// Adding 8 rounds to the nearest sixteenth: level 7 gives 0, 8 gives 1, 128 gives 8 and 248 gives
// 16. The sum is 64-bit so that a level near INT_MAX cannot overflow.
FadeOp::FadeOp(int level) : m_k(int(std::clamp<int64_t>((int64_t(level) + 8) / 16, 0, 16))) {}

void FadeOp::apply(uint16_t* first, uint16_t* last) const {
  if (m_k == 16) return;  // x stays x
  kSpans[m_k](first, last);
}

// k comes straight from the caller, so it is clamped to the table's 17 entries here; m_k already
// was in the constructor.
uint16_t fade_pixel(int k, uint16_t x) { return kPixels[std::clamp(k, 0, 16)](x); }

}  // namespace teldora
