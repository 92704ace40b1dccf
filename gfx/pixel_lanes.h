#pragma once
// Pixels many at a time, in 16-bit lanes of the compilers' generic vector
// types (GCC and Clang), so that one source serves every processor: eight
// lanes in 128 bits everywhere (SSE2, NEON), sixteen in 256 bits where an
// x86-64 processor has AVX2, chosen once per process.
//
// A rule with lanes is a type with
//   static uint16_t apply(uint16_t d, uint16_t s);            // one pixel
//   template <typename V> static void lanes(V& d, const V& s); // d ← rule(d, s)
// and both must give the same pixels. The lane form takes its vectors by
// reference and calls no function that takes or returns one by value: a
// 256-bit vector passed by value between functions built for different
// processors would change the calling convention (the compilers warn). Its
// masks are comparisons, (V)(s == value) with every bit of a lane set where
// it holds, and a choice of a where mask else b is b ^ ((a ^ b) & mask).

#include <cstddef>
#include <cstdint>

namespace teldora {

template <int N>
struct LanesOf {
  typedef uint16_t Type __attribute__((vector_size(2 * N)));
};
using Lanes8 = LanesOf<8>::Type;

template <typename Rule>
concept RuleWithLanes = requires(Lanes8& d, const Lanes8& s) { Rule::template lanes<Lanes8>(d, s); };

// A rule without a source, in place: static uint16_t apply(uint16_t d) and
// template <typename V> static void lanes(V& d).
template <typename Rule>
concept InPlaceRuleWithLanes = requires(Lanes8& d) { Rule::template lanes<Lanes8>(d); };

namespace detail {
// Set while the program starts (false before: the narrow loops, which give
// the same pixels).
extern bool g_wide_lanes;
}  // namespace detail

// Whether the 16-lane loops run: true on an x86-64 processor with AVX2,
// unless allow_wide_lanes(false) said otherwise.
inline bool wide_lanes() { return detail::g_wide_lanes; }
// For the tests, which check both widths against the one-pixel rules (UI
// thread only).
void allow_wide_lanes(bool allowed);

namespace detail {

// d[i] ← rule(d[i], s[i]) for i < n, N lanes at a time, the rest one by one.
template <typename Rule, int N>
[[gnu::always_inline]] inline void rule_lanes(uint16_t* __restrict d, const uint16_t* __restrict s,
                                              ptrdiff_t n) {
  using V = typename LanesOf<N>::Type;
  // Unaligned all the way: on spans of a row's length that measured faster
  // than first stepping to an aligned destination.
  ptrdiff_t i = 0;
  for (; i + N <= n; i += N) {
    V dv, sv;
    __builtin_memcpy(&dv, d + i, sizeof dv);
    __builtin_memcpy(&sv, s + i, sizeof sv);
    Rule::lanes(dv, sv);
    __builtin_memcpy(d + i, &dv, sizeof dv);
  }
  if constexpr (N > 8) {
    if (i + 8 <= n) {
      rule_lanes<Rule, 8>(d + i, s + i, 8);
      i += 8;
    }
  }
  for (; i < n; ++i) d[i] = Rule::apply(d[i], s[i]);
}

template <typename Rule>
void rule_span_narrow(uint16_t* d, const uint16_t* s, ptrdiff_t n) {
  rule_lanes<Rule, 8>(d, s, n);
}

#if defined(__x86_64__)
template <typename Rule>
[[gnu::target("avx2")]] void rule_span_wide(uint16_t* d, const uint16_t* s, ptrdiff_t n) {
  rule_lanes<Rule, 16>(d, s, n);
}
#endif

// d[i] ← rule(d[i]) for i < n, N lanes at a time, the rest one by one.
template <typename Rule, int N>
[[gnu::always_inline]] inline void in_place_lanes(uint16_t* d, ptrdiff_t n) {
  using V = typename LanesOf<N>::Type;
  ptrdiff_t i = 0;
  for (; i + N <= n; i += N) {
    V dv;
    __builtin_memcpy(&dv, d + i, sizeof dv);
    Rule::lanes(dv);
    __builtin_memcpy(d + i, &dv, sizeof dv);
  }
  if constexpr (N > 8) {
    if (i + 8 <= n) {
      in_place_lanes<Rule, 8>(d + i, 8);
      i += 8;
    }
  }
  for (; i < n; ++i) d[i] = Rule::apply(d[i]);
}

template <typename Rule>
void in_place_narrow(uint16_t* d, ptrdiff_t n) {
  in_place_lanes<Rule, 8>(d, n);
}

#if defined(__x86_64__)
template <typename Rule>
[[gnu::target("avx2")]] void in_place_wide(uint16_t* d, ptrdiff_t n) {
  in_place_lanes<Rule, 16>(d, n);
}
#endif

}  // namespace detail

// d[i] ← Rule(d[i]) for i < n.
template <InPlaceRuleWithLanes Rule>
inline void in_place_span(uint16_t* d, ptrdiff_t n) {
#if defined(__x86_64__)
  if (n >= 16 && wide_lanes()) {
    detail::in_place_wide<Rule>(d, n);
    return;
  }
#endif
  detail::in_place_narrow<Rule>(d, n);
}

// d[i] ← Rule(d[i], s[i]) for i < n; the spans must not overlap.
template <RuleWithLanes Rule>
inline void rule_span(uint16_t* d, const uint16_t* s, ptrdiff_t n) {
#if defined(__x86_64__)
  if (n >= 16 && wide_lanes()) {
    detail::rule_span_wide<Rule>(d, s, n);
    return;
  }
#endif
  detail::rule_span_narrow<Rule>(d, s, n);
}

}  // namespace teldora
