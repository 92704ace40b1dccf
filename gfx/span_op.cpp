#include "gfx/span_op.h"

#include "gfx/pixel.h"
#include "gfx/pixel_lanes.h"

namespace teldora {

namespace {

// Gathers, lane by lane, whether a pixel is the key (keys) and the bits
// every pixel has (marks); the lanes are folded at the end.
template <int N>
[[gnu::always_inline]] inline SourceKinds kinds_in_lanes(const uint16_t* first, ptrdiff_t n) {
  using V = typename LanesOf<N>::Type;
  V keys = {};
  V marks = ~V{};
  ptrdiff_t i = 0;
  for (; i + N <= n; i += N) {
    V v;
    __builtin_memcpy(&v, first + i, sizeof v);
    keys |= (V)(v == kColorKey);
    marks &= v;
  }
  uint16_t key = 0;
  uint16_t mark = kOpacityMark;
  for (int k = 0; k < N; ++k) {
    key |= keys[k];
    mark &= marks[k];
  }
  for (; i < n; ++i) {
    key |= uint16_t(first[i] == kColorKey);
    mark &= first[i];
  }
  return SourceKinds{key != 0, (mark & kOpacityMark) != 0};
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] SourceKinds kinds_wide(const uint16_t* first, ptrdiff_t n) {
  return kinds_in_lanes<16>(first, n);
}
#endif

}  // namespace

SourceKinds kinds_of(const uint16_t* first, ptrdiff_t n) {
#if defined(__x86_64__)
  if (n >= 64 && wide_lanes()) return kinds_wide(first, n);
#endif
  return kinds_in_lanes<8>(first, n);
}

}  // namespace teldora
