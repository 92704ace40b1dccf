// Drawing speed beside plain memory operations on the same bytes: a 480 x 800
// and a 720 x 1440 frame filled and copied against memset/memcpy, each alpha
// level's blit, the scaled blit, full-screen nine-part pictures (one that
// only copies, one with keyed corners, two translucent), the fade, and
// measuring and drawing a 20-character text (laid out once and kept, and laid
// out at every draw). The "x_memcpy" (or "x_memset")
// counter is the median time of an iteration over the median time of one
// memcpy (memset) of the frame, measured turn about with it; the text's
// counter is over copying its box there and back.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "gfx/alpha_op.h"
#include "gfx/copy_op.h"
#include "gfx/fade_op.h"
#include "gfx/fill_op.h"
#include "gfx/font_engine.h"
#include "gfx/pixel.h"
#include "gfx/picture_ref.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "gfx/text_drawing.h"
#include "gfx/text_run.h"

namespace teldora {
namespace {

int kW = 480;
int kH = 800;
size_t kFrameBytes = size_t(kW) * 2 * kH;

// The frame size of the benchmark's first argument: 0 is 480 x 800, 1 is
// 720 x 1440.
void use_size(benchmark::State& state) {
  kW = state.range(0) == 0 ? 480 : 720;
  kH = state.range(0) == 0 ? 800 : 1440;
  kFrameBytes = size_t(kW) * 2 * kH;
  state.SetLabel(std::to_string(kW) + "x" + std::to_string(kH));
}

// The seconds one call of body takes, its stores made visible.
template <typename Body>
double seconds_of(Body& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  benchmark::ClobberMemory();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

template <typename Body>
double median_seconds(int runs, Body body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(seconds_of(body));
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[size_t(runs / 2)];
}

// Runs body per iteration and puts its median time over the reference's
// beside it.
template <typename Body>
void run_against(benchmark::State& state, const char* counter, double reference, Body body) {
  std::vector<double> times;
  for (auto _ : state) {
    times.push_back(seconds_of(body));
  }
  if (times.empty() || reference <= 0) return;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  state.counters[counter] = times[times.size() / 2] / reference;
}

double median_of(std::vector<double>& times) {
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Runs body per iteration and, after every 16 iterations, 16 memcpys
// (memsets) of the frame with the benchmark's timer paused; the counter
// "x_memcpy" ("x_memset") is the median time of an iteration over the
// median time of one reference. Taken turn about, both are measured under
// the same load of the machine.
template <typename Body>
void run_beside_frame(benchmark::State& state, bool set, Body body) {
  std::vector<uint8_t> from(kFrameBytes, 0x5A), to(kFrameBytes, 0x33);
  auto reference = [&] {
    if (set) std::memset(to.data(), 0x33, to.size());
    else std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  };
  std::vector<double> times, references;
  auto time_references = [&] {
    for (int i = 0; i < 16; ++i) {
      references.push_back(seconds_of(reference));
    }
  };
  for (auto _ : state) {
    times.push_back(seconds_of(body));
    if (times.size() % 16 == 0) {
      state.PauseTiming();
      time_references();
      state.ResumeTiming();
    }
  }
  if (times.empty()) return;
  if (references.empty()) time_references();
  state.counters[set ? "x_memset" : "x_memcpy"] = median_of(times) / median_of(references);
}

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
  use_size(state);
  RenderSurface s({kW, kH});
  run_beside_frame(state, true,
              [&] { std::memset(s.target()->pixels(), 0x5A, kFrameBytes); });
  set_bytes(state);
}
BENCHMARK(BM_Memset)->Arg(0)->Arg(1);

void BM_StdFill(benchmark::State& state) {
  use_size(state);
  RenderSurface s({kW, kH});
  uint16_t* p = s.target()->pixels();
  run_beside_frame(state, true,
              [&] { std::fill(p, p + size_t(kW) * kH, uint16_t(0x1234)); });
  set_bytes(state);
}
BENCHMARK(BM_StdFill)->Arg(0)->Arg(1);

void BM_FillOp(benchmark::State& state) {
  use_size(state);
  RenderSurface s({kW, kH});
  const FillOp op = FillOp::with_pixel(0x1234);
  run_beside_frame(state, true, [&] { apply_rect(s, {0, 0}, {kW, kH}, op); });
  set_bytes(state);
}
BENCHMARK(BM_FillOp)->Arg(0)->Arg(1);

void BM_Memcpy(benchmark::State& state) {
  use_size(state);
  RenderSurface src = noisy_frame(1);
  RenderSurface dst({kW, kH});
  run_beside_frame(state, false,
              [&] { std::memcpy(dst.target()->pixels(), src.target()->pixels(), kFrameBytes); });
  set_bytes(state);
}
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);

void BM_BlitCopy(benchmark::State& state) {
  use_size(state);
  RenderSurface src = noisy_frame(1);
  RenderSurface dst({kW, kH});
  CopyOp op;
  run_beside_frame(state, false, [&] { blit(src, dst, {0, 0}, op); });
  set_bytes(state);
}
BENCHMARK(BM_BlitCopy)->Arg(0)->Arg(1);

void BM_BlitAlpha(benchmark::State& state) {
  use_size(state);
  RenderSurface src = noisy_frame(1);
  RenderSurface dst = noisy_frame(2);
  auto op = make_alpha_op(int(state.range(1)) * 64);
  run_beside_frame(state, false, [&] { blit(src, dst, {0, 0}, *op); });
  set_bytes(state);
}
BENCHMARK(BM_BlitAlpha)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})->ArgNames({"size", "level"});

void BM_BlitScaled(benchmark::State& state) {
  use_size(state);
  RenderSurface src = noisy_frame(1);
  RenderSurface small({kW / 2, kH / 2});
  blit_scaled(src, small, {0, 0}, {kW / 2, kH / 2}, CopyOp());
  RenderSurface dst({kW, kH});
  auto op = make_alpha_op(int(state.range(1)) * 64);
  run_beside_frame(state, false,
              [&] { blit_scaled(small, dst, {0, 0}, {kW, kH}, *op); });
  set_bytes(state);
}
BENCHMARK(BM_BlitScaled)->ArgsProduct({{0, 1}, {0, 2}})->ArgNames({"size", "level"});

// A 32 x 32 frame picture with corners of 8 drawn over the whole frame:
// kind 0 has no keyed pixel (it draws as a copy), kind 1 keyed rounded
// corners, kind 2 the same through the half-translucent rule (its pixels
// marked and unmarked at random), kind 3 a translucent panel as the skin
// tool's converter writes one: keyed outside the corners, a marked (opaque)
// rim two pixels wide, unmarked (translucent) within.
void BM_NinePartFullScreen(benchmark::State& state) {
  use_size(state);
  const int kind = int(state.range(1));
  auto bitmap = create_bitmap(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int cx = x < 8 ? 8 - x : x >= 24 ? x - 23 : 0;
      const int cy = y < 8 ? 8 - y : y >= 24 ? y - 23 : 0;
      const bool outside = cx * cx + cy * cy > 64;
      uint16_t pixel = uint16_t(x * 33 + y);
      if (kind == 3) {
        const bool rim = x < 2 || y < 2 || x >= 30 || y >= 30 || cx * cx + cy * cy > 36;
        pixel = rim ? uint16_t(pixel | kOpacityMark) : uint16_t(pixel & ~kOpacityMark);
      }
      bitmap->at(x, y) = kind != 0 && outside ? kColorKey : pixel;
    }
  auto picture = std::make_shared<Picture>(u"frame", std::move(bitmap));
  PictureRef ref(picture, {0, 0}, {8, 8}, {24, 24}, {32, 32}, 0, false);
  RenderSurface dst = noisy_frame(3);
  auto op = make_alpha_op(kind >= 2 ? 128 : 0);
  run_beside_frame(state, false, [&] { ref.draw(dst, {0, 0}, {kW, kH}, *op); });
  set_bytes(state);
}
BENCHMARK(BM_NinePartFullScreen)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->ArgNames({"size", "kind"});

void BM_Fade(benchmark::State& state) {
  use_size(state);
  RenderSurface s = noisy_frame(3);
  const FadeOp op(int(state.range(1)));
  run_beside_frame(state, false, [&] { apply_rect(s, {0, 0}, {kW, kH}, op); });
  set_bytes(state);
}
BENCHMARK(BM_Fade)->ArgsProduct({{0, 1}, {80, 128, 200}})->ArgNames({"size", "level"});

const std::u16string kText = u"Margaret Hutchinson!";  // 20 characters

FontRef bench_font() {
  static const FontRef font = [] {
    FontDescription font_description;
    font_description.size = 12;
    return make_font(font_description);
  }();
  return font;
}

void BM_MeasureText20(benchmark::State& state) {
  FontRef font = bench_font();
  std::vector<int32_t> extents;
  for (auto _ : state) benchmark::DoNotOptimize(measure_text(font, kText, -1, &extents));
}
BENCHMARK(BM_MeasureText20);

// Copying the text's box (220 x 24) there and back, as drawing through a
// scratch bitmap would without any glyph: the reference of drawing a text.
double text_box_reference() {
  static const double seconds = [] {
    RenderSurface s = noisy_frame(4);
    RenderSurface box({220, 24});
    return median_seconds(2001, [&] {
      blit_rect(*s.target(), {10, 10}, {220, 24}, box, {0, 0}, CopyOp());
      blit_rect(*box.target(), {0, 0}, {220, 24}, s, {10, 10}, CopyOp());
      benchmark::ClobberMemory();
    });
  }();
  return seconds;
}

// A 480 x 800 frame of noise (every background pixel another) or of one
// colour, as text lies in the shipped screens.
RenderSurface text_frame(bool plain) {
  kW = 480;
  kH = 800;
  RenderSurface s = noisy_frame(4);
  if (plain) apply_rect(s, {0, 0}, {kW, kH}, FillOp::with_pixel(0xF79E));
  return s;
}

// On noise and on one colour.
void BM_DrawText20(benchmark::State& state) {
  FontRef font = bench_font();
  RenderSurface s = text_frame(state.range(0) == 1);
  run_against(state, "x_box_copy", text_box_reference(), [&] {
    draw_text(font, s, Rgba{0, 0, 0, 255}, kText, {10, 10}, {220, 24}, HAlign::Left, VAlign::Center, true);
  });
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kText.size()));
}
BENCHMARK(BM_DrawText20)->Arg(0)->Arg(1)->ArgName("plain");

// The same with no laid-out line kept: every draw lays the text out again,
// as the first draw of a text does.
void BM_DrawText20NotKept(benchmark::State& state) {
  FontRef font = bench_font();
  RenderSurface s = text_frame(state.range(0) == 1);
  TextRunCache& cache = TextRunCache::instance();
  size_t budget = 0;
  {
    std::lock_guard<std::mutex> lock(cache.mutex());
    budget = cache.budget();
    cache.set_budget(0);
  }
  run_against(state, "x_box_copy", text_box_reference(), [&] {
    draw_text(font, s, Rgba{0, 0, 0, 255}, kText, {10, 10}, {220, 24}, HAlign::Left, VAlign::Center, true);
  });
  {
    std::lock_guard<std::mutex> lock(cache.mutex());
    cache.set_budget(budget);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kText.size()));
}
BENCHMARK(BM_DrawText20NotKept)->Arg(0)->Arg(1)->ArgName("plain");

}  // namespace
}  // namespace teldora
