#include "gfx/fade_op.h"

#include <algorithm>
#include <array>
#include <utility>

#include "gfx/word_loop.h"

namespace teldora {

namespace {

// One formula for a 16-bit pixel (T = uint16_t, masks as written) and for a
// word of two pixels (T = uint32_t, masks doubled).
template <typename T, int K>
inline T fade(T x) {
  constexpr T dbl = sizeof(T) == 4 ? T(0x10001) : T(1);
  constexpr T m1 = T(0x0861) * dbl;
  constexpr T m2 = T(0x18E3) * dbl;
  constexpr T m4 = T(0x39E7) * dbl;
  constexpr T m8 = T(0x7BEF) * dbl;
  constexpr T b = T(0x0861) * dbl;
  const T M1 = T(x >> 4) & m1;
  const T M2 = T(x >> 3) & m2;
  const T M4 = T(x >> 2) & m4;
  const T M8 = T(x >> 1) & m8;
  switch (K) {
    case 0: return 0;
    case 1: return M1;
    case 2: return M2;
    case 3: return T(M4 - M1);
    case 4: return M4;
    case 5: return T(M4 + M1 + b);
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

template <int K>
void fade_span(uint16_t* first, uint16_t* last) {
  for_pixel_pairs(
      first, last, [](uint16_t x) { return fade<uint16_t, K>(x); },
      [](uint32_t w) { return fade<uint32_t, K>(w); });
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

FadeOp::FadeOp(int level) : m_k(int(std::clamp<int64_t>((int64_t(level) + 8) / 16, 0, 16))) {}

void FadeOp::apply(uint16_t* first, uint16_t* last) const {
  if (m_k == 16) return;  // x stays x
  kSpans[m_k](first, last);
}

uint16_t fade_pixel(int k, uint16_t x) { return kPixels[std::clamp(k, 0, 16)](x); }

}  // namespace teldora
