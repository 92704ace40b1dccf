// Drawing speed beside plain memory operations on the same bytes: a 480 x 800
// frame filled and copied against memset/memcpy, each alpha level's blit
// against the copy, the scaled blit, a full-screen nine-part picture, the
// fade, and measuring and drawing a 20-character text. Compare each pair's
// time; bytes_per_second is the frame's bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/alpha_op.h"
#include "gfx/copy_op.h"
#include "gfx/fade_op.h"
#include "gfx/fill_op.h"
#include "gfx/font_engine.h"
#include "gfx/picture_ref.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "gfx/text_drawing.h"

namespace teldora {
namespace {

constexpr int kW = 480;
constexpr int kH = 800;
constexpr size_t kFrameBytes = size_t(kW) * 2 * kH;

RenderSurface noisy_frame(uint32_t seed) {
  RenderSurface s({kW, kH});
  std::mt19937 random(seed);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s.target()->at(x, y) = uint16_t(random());
  return s;
}

void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

void BM_Memset(benchmark::State& state) {
  RenderSurface s({kW, kH});
  for (auto _ : state) {
    std::memset(s.target()->pixels(), 0x5A, kFrameBytes);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_Memset);

void BM_StdFill(benchmark::State& state) {
  RenderSurface s({kW, kH});
  uint16_t* p = s.target()->pixels();
  for (auto _ : state) {
    std::fill(p, p + size_t(kW) * kH, uint16_t(0x1234));
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_StdFill);

void BM_FillOp(benchmark::State& state) {
  RenderSurface s({kW, kH});
  const FillOp op = FillOp::with_pixel(0x1234);
  for (auto _ : state) {
    apply_rect(s, {0, 0}, {kW, kH}, op);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_FillOp);

void BM_Memcpy(benchmark::State& state) {
  RenderSurface src = noisy_frame(1);
  RenderSurface dst({kW, kH});
  for (auto _ : state) {
    std::memcpy(dst.target()->pixels(), src.target()->pixels(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_Memcpy);

void BM_BlitCopy(benchmark::State& state) {
  RenderSurface src = noisy_frame(1);
  RenderSurface dst({kW, kH});
  CopyOp op;
  for (auto _ : state) {
    blit(src, dst, {0, 0}, op);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_BlitCopy);

void BM_BlitAlpha(benchmark::State& state) {
  RenderSurface src = noisy_frame(1);
  RenderSurface dst = noisy_frame(2);
  auto op = make_alpha_op(int(state.range(0)) * 64);
  for (auto _ : state) {
    blit(src, dst, {0, 0}, *op);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_BlitAlpha)->DenseRange(0, 4)->ArgName("level");

void BM_BlitScaled(benchmark::State& state) {
  RenderSurface src = noisy_frame(1);
  RenderSurface small({kW / 2, kH / 2});
  blit_scaled(src, small, {0, 0}, {kW / 2, kH / 2}, CopyOp());
  RenderSurface dst({kW, kH});
  CopyOp op;
  for (auto _ : state) {
    blit_scaled(small, dst, {0, 0}, {kW, kH}, op);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_BlitScaled);

void BM_NinePartFullScreen(benchmark::State& state) {
  auto bitmap = create_bitmap(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) bitmap->at(x, y) = uint16_t(x * 33 + y);
  auto picture = std::make_shared<Picture>(u"frame", std::move(bitmap));
  PictureRef ref(picture, {0, 0}, {8, 8}, {24, 24}, {32, 32}, 0, false);
  RenderSurface dst({kW, kH});
  auto op = make_alpha_op(0);
  for (auto _ : state) {
    ref.draw(dst, {0, 0}, {kW, kH}, *op);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_NinePartFullScreen);

void BM_Fade(benchmark::State& state) {
  RenderSurface s = noisy_frame(3);
  const FadeOp op(int(state.range(0)));
  for (auto _ : state) {
    apply_rect(s, {0, 0}, {kW, kH}, op);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}
BENCHMARK(BM_Fade)->Arg(80)->Arg(128)->Arg(200);

const std::u16string kText = u"Margaret Hutchinson!";  // 20 characters

FontRef bench_font() {
  static const FontRef font = [] {
    FontSpec font_spec;
    font_spec.size = 12;
    return make_font(font_spec);
  }();
  return font;
}

void BM_MeasureText20(benchmark::State& state) {
  FontRef font = bench_font();
  std::vector<int32_t> extents;
  for (auto _ : state) benchmark::DoNotOptimize(measure_text(font, kText, -1, &extents));
}
BENCHMARK(BM_MeasureText20);

void BM_DrawText20(benchmark::State& state) {
  FontRef font = bench_font();
  RenderSurface s = noisy_frame(4);
  for (auto _ : state) {
    draw_text(font, s, Rgba{0, 0, 0, 255}, kText, {10, 10}, {220, 24}, HAlign::Left, VAlign::Center,
              true);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kText.size()));
}
BENCHMARK(BM_DrawText20);

// The reference for text: copying the text's box (220 x 24) twice, the
// scratch round trip without any glyph.
void BM_TextBoxRoundTrip(benchmark::State& state) {
  RenderSurface s = noisy_frame(4);
  RenderSurface box({220, 24});
  for (auto _ : state) {
    blit_rect(*s.target(), {10, 10}, {220, 24}, box, {0, 0}, CopyOp());
    blit_rect(*box.target(), {0, 0}, {220, 24}, s, {10, 10}, CopyOp());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextBoxRoundTrip);

}  // namespace
}  // namespace teldora
