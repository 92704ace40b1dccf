#include "gfx/rect_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/bitmap16.h"
#include "gfx/in_place_op.h"
#include "gfx/render_surface.h"
#include "gfx/span_op.h"

namespace teldora {

namespace {

bool drawable(const RenderSurface& target) { return target.target() && !target.clip_empty(); }

// Positions and sizes come from layout and may be far out of range; the
// clipping is done in 64 bits so that no sum overflows.
struct Range {
  int64_t first = 0;
  int64_t last = 0;
  bool empty() const { return first >= last; }
};

Range visible(int64_t pos, int64_t size, int32_t clip_lo, int32_t clip_hi) {
  return {std::max<int64_t>(pos, clip_lo), std::min<int64_t>(pos + size, clip_hi)};
}

// out[i] ← from[columns[i]] for i < n, four pixels to a store.
void sample_row(uint16_t* __restrict out, const uint16_t* __restrict from,
                const int32_t* __restrict columns, int64_t n) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint64_t four = uint64_t(from[columns[i]]) | uint64_t(from[columns[i + 1]]) << 16 |
                          uint64_t(from[columns[i + 2]]) << 32 | uint64_t(from[columns[i + 3]]) << 48;
    std::memcpy(out + i, &four, sizeof four);
  }
  for (; i < n; ++i) out[i] = from[columns[i]];
}

}  // namespace

void apply_rect(RenderSurface& target, Point position, Point size, const InPlaceOp& op) {
  if (size.x <= 0 || size.y <= 0 || !drawable(target)) return;
  const Range xs = visible(position.x, size.x, target.clip_min().x, target.clip_max().x);
  const Range ys = visible(position.y, size.y, target.clip_min().y, target.clip_max().y);
  if (xs.empty() || ys.empty()) return;
  const Bitmap16& bitmap = *target.target();
  // Whole rows without padding lie end to end: one span covers them all.
  if (xs.first == 0 && xs.last == bitmap.width() && bitmap.pitch() == 2 * bitmap.width()) {
    uint16_t* first = bitmap.row(int32_t(ys.first));
    op.apply(first, first + (ys.last - ys.first) * bitmap.width());
    return;
  }
  for (int64_t y = ys.first; y < ys.last; ++y) {
    uint16_t* row = bitmap.row(int32_t(y));
    op.apply(row + xs.first, row + xs.last);
  }
}

void blit_rect(const Bitmap16& source, Point source_origin, Point size, RenderSurface& target,
               Point position, const SpanOp& op) {
  if (!drawable(target) || !source.pixels()) return;
  if (source_origin.x < 0 || source_origin.y < 0) return;
  const int64_t width = std::min<int64_t>(size.x, int64_t(source.width()) - source_origin.x);
  const int64_t height = std::min<int64_t>(size.y, int64_t(source.height()) - source_origin.y);
  if (width < 1 || height < 1) return;

  const Range xs = visible(position.x, width, target.clip_min().x, target.clip_max().x);
  const Range ys = visible(position.y, height, target.clip_min().y, target.clip_max().y);
  if (xs.empty() || ys.empty()) return;
  // The source start moves by as much as the destination start was clipped.
  const int64_t sx = source_origin.x + (xs.first - position.x);
  const int64_t sy = source_origin.y + (ys.first - position.y);
  const Bitmap16& dst = *target.target();
  const int64_t rows = ys.last - ys.first;
  // Whole rows without padding on both sides lie end to end alike: the
  // rule goes pixel by pixel, so one span covers them all.
  if (sx == 0 && xs.first == 0 && xs.last == dst.width() && source.width() == dst.width() &&
      dst.pitch() == 2 * dst.width() && source.pitch() == dst.pitch() &&
      source.pixels() != dst.pixels()) {
    uint16_t* first = dst.row(int32_t(ys.first));
    op.copy_span(first, first + rows * dst.width(), source.row(int32_t(sy)));
    return;
  }
  for (int64_t i = 0; i < rows; ++i) {
    uint16_t* row = dst.row(int32_t(ys.first + i));
    op.copy_span(row + xs.first, row + xs.last, source.row(int32_t(sy + i)) + sx);
  }
}

void blit(const RenderSurface& source, RenderSurface& target, Point position, const SpanOp& op) {
  const Bitmap16* bitmap = source.target();
  if (!bitmap) return;
  blit_rect(*bitmap, {0, 0}, {bitmap->width(), bitmap->height()}, target, position, op);
}

void blit_scaled(const RenderSurface& source, RenderSurface& target, Point position, Point size,
                 const SpanOp& op) {
  const Bitmap16* src = source.target();
  if (!src || !src->pixels() || !drawable(target)) return;
  if (size.x <= 0 || size.y <= 0) return;
  const int64_t sw = src->width();
  const int64_t sh = src->height();
  const int64_t step_x = (sw * 1024) / size.x;
  const int64_t step_y = (sh * 1024) / size.y;
  int64_t fx0 = 0;
  int64_t fy = 0;
  int64_t x = position.x;
  int64_t y = position.y;
  int64_t w = size.x;
  int64_t h = size.y;
  const Point lo = target.clip_min();
  const Point hi = target.clip_max();
  if (x < lo.x) {
    const int64_t d = lo.x - x;
    x = lo.x;
    w -= d;
    fx0 += d * step_x;
  }
  if (y < lo.y) {
    const int64_t d = lo.y - y;
    y = lo.y;
    h -= d;
    fy += d * step_y;
  }
  w = std::min<int64_t>(w, hi.x - x);
  h = std::min<int64_t>(h, hi.y - y);
  if (w <= 0 || h <= 0) return;
  const Bitmap16& dst = *target.target();
  if (src->pixels() == dst.pixels()) {
    // Drawn onto itself: each row reads what the rows before it left.
    for (int64_t i = 0; i < h; ++i, fy += step_y) {
      uint16_t* row = dst.row(int32_t(y + i)) + x;
      op.scaled_span(row, row + w, src->row(int32_t(fy >> 10)), int32_t(fx0), int32_t(step_x));
    }
    return;
  }
  // The source column of every destination column, worked out once.
  thread_local std::vector<int32_t> columns;
  columns.resize(size_t(w));
  for (int64_t i = 0; i < w; ++i) columns[size_t(i)] = int32_t((fx0 + i * step_x) >> 10);
  // Each source row is sampled once, into the destination row itself where
  // the rule draws the source whatever lies below, else beside it; a row
  // the rule draws as a copy (a sampled row without pixels it blends or
  // leaves out) is copied, and so are the destination rows after it that
  // sample the same source row.
  const bool always_copies = op.overwrites(SourceKinds{});
  thread_local std::vector<uint16_t> sampled;
  if (!always_copies) sampled.resize(size_t(w));
  int64_t previous_src = -1;
  const uint16_t* copy_from = nullptr;  // what the last source row came out as, when a copy
  const SpanOp* blend = &op;            // else what draws it
  for (int64_t i = 0; i < h; ++i, fy += step_y) {
    uint16_t* row = dst.row(int32_t(y + i)) + x;
    const int64_t src_y = fy >> 10;
    if (src_y != previous_src) {
      previous_src = src_y;
      const uint16_t* from = src->row(int32_t(src_y));
      uint16_t* into = always_copies ? row : sampled.data();
      sample_row(into, from, columns.data(), w);
      if (always_copies) {
        copy_from = row;
        continue;
      }
      const SourceKinds kinds = kinds_of(sampled.data(), w);
      copy_from = op.overwrites(kinds) ? sampled.data() : nullptr;
      blend = &op.for_source(kinds);
    }
    if (copy_from) {
      std::memcpy(row, copy_from, size_t(w) * sizeof(uint16_t));
    } else {
      blend->copy_span(row, row + w, sampled.data());
    }
  }
}

}  // namespace teldora
