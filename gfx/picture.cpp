#include "gfx/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <utility>

#include "gfx/copy_op.h"
#include "gfx/nine_plan.h"
#include "gfx/pixel.h"
#include "gfx/render_surface.h"
#include "gfx/span_op.h"

namespace teldora {

namespace {

// Moves four coordinates of one axis into [0, limit] and into order.
void order_axis(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t limit) {
  a = std::clamp(a, 0, limit);
  b = std::clamp(b, a, limit);
  c = std::clamp(c, b, limit);
  d = std::clamp(d, c, limit);
}

}  // namespace

Picture::Picture(std::u16string name, std::unique_ptr<Bitmap16> bitmap, int32_t density_shift)
    : m_name(std::move(name)), m_bitmap(std::move(bitmap)), m_density_shift(density_shift) {}

Point Picture::size() const {
  return m_bitmap ? Point{m_bitmap->width(), m_bitmap->height()} : Point{};
}

const SourceKinds& Picture::kinds() const {
  if (m_kinds_known) return m_kinds;
  m_kinds_known = true;
  m_kinds = SourceKinds{false, true};
  if (!m_bitmap || !m_bitmap->pixels()) return m_kinds;
  for (int32_t y = 0; y < m_bitmap->height(); ++y) {
    const uint16_t* row = m_bitmap->row(y);
    bool key = false;
    bool unmarked = false;
    for (int32_t x = 0; x < m_bitmap->width(); ++x) {
      key |= row[x] == kColorKey;
      unmarked |= (row[x] & kOpacityMark) == 0;
    }
    m_kinds.has_key |= key;
    m_kinds.all_marked &= !unmarked;
  }
  return m_kinds;
}

void Picture::draw(RenderSurface& target, Point position, Point size, const SpanOp& op, Point p0,
                   Point p1, Point p2, Point p3, int32_t shift) const {
  const Bitmap16* dst = target.target();
  if (!dst || !m_bitmap || !m_bitmap->pixels() || size.x <= 0 || size.y <= 0) return;
  // The points are at 2^shift times the 96 dpi size, the bitmap at
  // 2^density_shift: only the difference is left to repeat pixels.
  shift = std::clamp(shift - m_density_shift, 0, 4);
  order_axis(p0.x, p1.x, p2.x, p3.x, m_bitmap->width() << shift);
  order_axis(p0.y, p1.y, p2.y, p3.y, m_bitmap->height() << shift);

  const Point lo = target.clip_min();
  const Point hi = target.clip_max();
  const int64_t vx0 = std::max<int64_t>(lo.x, position.x);
  const int64_t vx1 = std::min<int64_t>(hi.x, int64_t(position.x) + size.x);
  const int64_t vy0 = std::max<int64_t>(lo.y, position.y);
  const int64_t vy1 = std::min<int64_t>(hi.y, int64_t(position.y) + size.y);
  if (vx0 >= vx1 || vy0 >= vy1) return;

  const NinePlan px = make_nine_plan(position.x, size.x, p0.x, p1.x, p2.x, p3.x, int32_t(vx0),
                                     int32_t(vx1));
  const NinePlan py = make_nine_plan(position.y, size.y, p0.y, p1.y, p2.y, p3.y, int32_t(vy0),
                                     int32_t(vy1));
  if (px.size <= 0 || py.size <= 0) return;
  // An empty middle strip has nothing to repeat: that part stays as it is.
  const bool strip_x = p2.x > p1.x;
  const bool strip_y = p2.y > p1.y;

  // Where what the operation draws does not depend on the destination (the
  // part of the bitmap row it draws from has no pixel the rule would blend
  // or leave out), it draws what a plain copy draws: such a part is drawn
  // once for each bitmap row and copied into every later destination row
  // made from that row, and its tiled middle is doubled with memcpy. Parts
  // that blend are drawn through the operation, the tiled middle as one span
  // over a row of the tiled source.
  static const CopyOp copy;
  struct RowPlan {
    int32_t drawn_at;  // the first destination row drawn from it, or -1
    bool known;
    bool copies[3];    // start, middle, end draw as a copy
  };
  // Only the rows of this bitmap are set up: small pictures are drawn often.
  RowPlan on_stack[128];
  std::vector<RowPlan> on_heap;
  RowPlan* rows = on_stack;
  const size_t bitmap_rows = size_t(m_bitmap->height());
  if (bitmap_rows > std::size(on_stack)) {
    on_heap.resize(bitmap_rows);
    rows = on_heap.data();
  }
  std::fill(rows, rows + bitmap_rows, RowPlan{-1, false, {false, false, false}});
  const bool whole_copies = op.overwrites(kinds());
  const int32_t part_len[3] = {px.start, strip_x ? px.middle : 0, px.end};
  const int32_t part_at[3] = {0, px.start, px.start + px.middle};
  // The source columns (scaled) each part reads.
  const int32_t part_first[3] = {px.start_src, p1.x, px.end_src};
  const int32_t part_last[3] = {px.start_src + px.start, p2.x, px.end_src + px.end};
  auto plan_row = [&](RowPlan& plan, const uint16_t* src) {
    plan.known = true;
    for (int k = 0; k < 3; ++k) {
      if (whole_copies) {
        plan.copies[k] = true;
        continue;
      }
      if (part_len[k] <= 0) continue;
      SourceKinds part{false, true};
      for (int32_t x = part_first[k] >> shift; x <= (part_last[k] - 1) >> shift; ++x) {
        part.has_key |= src[x] == kColorKey;
        part.all_marked &= (src[x] & kOpacityMark) != 0;
      }
      plan.copies[k] = op.overwrites(part);
    }
  };
  // The tiled middles of the bitmap rows, made once each while they fit in
  // a modest buffer, else again for each destination row.
  constexpr size_t kMostTiledPixels = size_t(1) << 16;
  thread_local std::vector<uint16_t> tiles;
  thread_local std::vector<uint8_t> tiled;
  const size_t middle = size_t(std::max(part_len[1], 0));
  const bool keep_tiles = middle * bitmap_rows <= kMostTiledPixels;
  if (middle > 0) {
    tiles.resize(keep_tiles ? middle * bitmap_rows : middle);
    tiled.assign(keep_tiles ? bitmap_rows : 1, 0);
  }
  int32_t tile_row = -1;

  auto draw_row = [&](int32_t dst_y, int32_t src_y) {
    uint16_t* row = dst->row(dst_y) + px.pos;
    const int32_t bitmap_y = src_y >> shift;
    const uint16_t* src = m_bitmap->row(bitmap_y);
    RowPlan& plan = rows[bitmap_y];
    if (!plan.known) plan_row(plan, src);
    const uint16_t* earlier = plan.drawn_at >= 0 ? dst->row(plan.drawn_at) + px.pos : nullptr;
    for (int k = 0; k < 3; ++k) {
      const int32_t n = part_len[k];
      if (n <= 0) continue;
      uint16_t* at = row + part_at[k];
      if (plan.copies[k] && earlier) {
        std::memcpy(at, earlier + part_at[k], size_t(n) * sizeof(uint16_t));
      } else if (k != 1) {
        (plan.copies[k] ? static_cast<const SpanOp&>(copy) : op)
            .shifted_span(at, src, part_first[k], n, shift);
      } else if (plan.copies[k]) {
        copy.wrapped_span(at, src, p1.x + px.phase, n, shift, p1.x, p2.x);
      } else {
        uint16_t* tile = tiles.data() + (keep_tiles ? size_t(bitmap_y) * middle : 0);
        const bool made = keep_tiles ? tiled[size_t(bitmap_y)] != 0 : tile_row == bitmap_y;
        if (!made) {
          copy.wrapped_span(tile, src, p1.x + px.phase, n, shift, p1.x, p2.x);
          if (keep_tiles) tiled[size_t(bitmap_y)] = 1;
          tile_row = bitmap_y;
        }
        op.copy_span(at, at + n, tile);
      }
    }
    if (plan.drawn_at < 0) plan.drawn_at = dst_y;
  };

  int32_t y = py.pos;
  for (int32_t i = 0; i < py.start; ++i) draw_row(y++, py.start_src + i);
  if (strip_y) {
    int32_t sy = p1.y + py.phase;
    for (int32_t i = 0; i < py.middle; ++i) {
      draw_row(y++, sy);
      sy = (sy + 1 == p2.y) ? p1.y : sy + 1;
    }
  } else {
    y += py.middle;
  }
  for (int32_t i = 0; i < py.end; ++i) draw_row(y++, py.end_src + i);
}

const std::shared_ptr<Picture>& placeholder_picture() {
  static const std::shared_ptr<Picture> picture = [] {
    auto bitmap = create_cleared_bitmap(1, 1);
    return std::make_shared<Picture>(std::u16string(), std::move(bitmap));
  }();
  return picture;
}

}  // namespace teldora
