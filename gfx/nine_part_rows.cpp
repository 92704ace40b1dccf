#include "gfx/nine_part_rows.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "gfx/bitmap16.h"
#include "gfx/copy_op.h"
#include "gfx/span_op.h"

namespace teldora {

namespace {

// A stretch of a destination row drawn one way: copied, or through the
// operation. Offsets are from the first visible pixel of the row.
struct Run {
  int32_t at = 0;
  int32_t len = 0;
  bool copies = false;
  SourceKinds kinds;
  const SpanOp* op = nullptr;  // for a run that is not copied
};

struct RowPlan {
  uint32_t draw = 0;      // the draw it was made for; made again for another
  int32_t drawn_at = -1;  // the first destination row drawn from it, or -1
  int32_t runs = 0;
  // The source pixels of the row once made for this draw, where they stay
  // put for the whole draw (kept rows, or the bitmap row itself); else null.
  const uint16_t* source = nullptr;
  Run run[3];
};

// The source rows made for the visible width are kept for every bitmap row
// while they fit in this many pixels, else made again for each destination
// row.
constexpr size_t kMostKeptPixels = size_t(1) << 16;

class NinePartRows {
 public:
  NinePartRows(const Bitmap16& dst, const Bitmap16& bitmap, const SourceKinds& kinds,
               const NinePlan& px, Point p1, Point p2, int32_t shift, const SpanOp& op);

  void draw_row(int32_t dst_y, int32_t src_y);

 private:
  void plan_row(RowPlan& plan, const uint16_t* src) const;
  const uint16_t* row_source(int32_t bitmap_y, const uint16_t* src);

  const Bitmap16& m_dst;
  const Bitmap16& m_bitmap;
  const NinePlan& m_px;
  const SpanOp& m_op;
  const int32_t m_shift;
  const int32_t m_strip_first;
  const int32_t m_strip_last;
  const bool m_whole_copies;
  int32_t m_len[3];
  int32_t m_at[3];
  int32_t m_first[3];  // the first (scaled) source column each part reads
  // The bitmap row itself holds the visible row's source pixels side by
  // side, from this column on; -1 when it does not.
  int32_t m_in_place = -1;
  RowPlan* m_plans = nullptr;
  // The kept source rows and which of them are made, for this draw.
  uint16_t* m_sources = nullptr;
  uint8_t* m_made = nullptr;
  uint32_t m_draw = 0;
  bool m_keep = false;
  int32_t m_made_row = -1;
};

// Kept from draw to draw, so that small pictures drawn often allocate
// nothing.
thread_local std::vector<RowPlan> t_plans;
thread_local uint32_t t_draws = 0;
thread_local std::vector<uint16_t> t_sources;
thread_local std::vector<uint8_t> t_made;

NinePartRows::NinePartRows(const Bitmap16& dst, const Bitmap16& bitmap, const SourceKinds& kinds,
                           const NinePlan& px, Point p1, Point p2, int32_t shift, const SpanOp& op)
    : m_dst(dst), m_bitmap(bitmap), m_px(px), m_op(op), m_shift(shift), m_strip_first(p1.x),
      m_strip_last(p2.x), m_whole_copies(op.overwrites(kinds)) {
  // The plans are numbered by draw instead of cleared: a tall picture of
  // which a few rows are drawn costs only those rows.
  if (t_plans.size() < size_t(bitmap.height())) t_plans.resize(size_t(bitmap.height()));
  m_plans = t_plans.data();
  m_draw = ++t_draws;
  if (m_draw == 0) {  // the count went round: no plan may look current
    std::fill(t_plans.begin(), t_plans.end(), RowPlan{});
    m_draw = ++t_draws;
  }
  // An empty middle strip has nothing to repeat: that part stays as it is.
  const bool strip = p2.x > p1.x;
  m_len[0] = px.start;
  m_len[1] = strip ? px.middle : 0;
  m_len[2] = px.end;
  m_at[0] = 0;
  m_at[1] = px.start;
  m_at[2] = px.start + px.middle;
  m_first[0] = px.start_src;
  m_first[1] = p1.x + px.phase;
  m_first[2] = px.end_src;

  bool in_place = shift == 0 && p1.x + px.phase + m_len[1] <= p2.x;
  int32_t offset = -1;
  for (int k = 0; k < 3 && in_place; ++k) {
    if (m_len[k] <= 0) continue;
    if (offset < 0) offset = m_first[k] - m_at[k];
    in_place = m_first[k] - m_at[k] == offset;
  }
  if (in_place && offset >= 0) {
    m_in_place = offset;
    return;
  }
  const size_t width = size_t(px.size);
  const size_t rows = size_t(bitmap.height());
  m_keep = width * rows <= kMostKeptPixels;
  t_sources.resize(m_keep ? width * rows : width);
  m_sources = t_sources.data();
  if (m_keep) {
    t_made.assign(rows, 0);
    m_made = t_made.data();
  }
}

// Which parts of a row come out as a copy, merged into runs; each run that
// is not copied goes through the operation for the kinds of its pixels.
void NinePartRows::plan_row(RowPlan& plan, const uint16_t* src) const {
  plan.draw = m_draw;
  plan.drawn_at = -1;
  plan.runs = 0;
  plan.source = nullptr;
  for (int k = 0; k < 3; ++k) {
    if (m_len[k] <= 0) continue;
    SourceKinds kinds;
    bool copies = m_whole_copies;
    if (!copies) {
      // The middle may read any column of its strip.
      const int32_t first = (k == 1 ? m_strip_first : m_first[k]) >> m_shift;
      const int32_t last = ((k == 1 ? m_strip_last : m_first[k] + m_len[k]) - 1) >> m_shift;
      kinds = kinds_of(src + first, last + 1 - first);
      copies = m_op.overwrites(kinds);
    }
    Run* last = plan.runs > 0 ? &plan.run[plan.runs - 1] : nullptr;
    if (last && last->copies == copies && last->at + last->len == m_at[k]) {
      last->len += m_len[k];
      last->kinds.has_key |= kinds.has_key;
      last->kinds.all_marked &= kinds.all_marked;
    } else {
      plan.run[plan.runs++] = Run{m_at[k], m_len[k], copies, kinds, nullptr};
    }
  }
  for (int32_t r = 0; r < plan.runs; ++r)
    if (!plan.run[r].copies) plan.run[r].op = &m_op.for_source(plan.run[r].kinds);
}

// The source pixels of the visible row drawn from bitmap row bitmap_y.
const uint16_t* NinePartRows::row_source(int32_t bitmap_y, const uint16_t* src) {
  if (m_in_place >= 0) return src + m_in_place;
  const size_t width = size_t(m_px.size);
  uint16_t* out = m_sources + (m_keep ? size_t(bitmap_y) * width : 0);
  const bool made = m_keep ? m_made[size_t(bitmap_y)] != 0 : m_made_row == bitmap_y;
  if (made) return out;
  static const CopyOp copy;
  if (m_len[0] > 0) copy.shifted_span(out + m_at[0], src, m_first[0], m_len[0], m_shift);
  if (m_len[1] > 0)
    copy.wrapped_span(out + m_at[1], src, m_first[1], m_len[1], m_shift, m_strip_first, m_strip_last);
  if (m_len[2] > 0) copy.shifted_span(out + m_at[2], src, m_first[2], m_len[2], m_shift);
  if (m_keep) m_made[size_t(bitmap_y)] = 1;
  m_made_row = bitmap_y;
  return out;
}

void NinePartRows::draw_row(int32_t dst_y, int32_t src_y) {
  const int32_t bitmap_y = src_y >> m_shift;
  RowPlan& plan = m_plans[size_t(bitmap_y)];
  uint16_t* row = m_dst.row(dst_y) + m_px.pos;
  // The commonest row of a big picture: one span through the operation from
  // source pixels already made.
  if (plan.draw == m_draw && plan.source && plan.runs == 1 && !plan.run[0].copies) {
    const Run& run = plan.run[0];
    run.op->copy_span(row + run.at, row + run.at + run.len, plan.source + run.at);
    return;
  }
  const uint16_t* src = m_bitmap.row(bitmap_y);
  if (plan.draw != m_draw) plan_row(plan, src);
  const uint16_t* earlier = plan.drawn_at >= 0 ? m_dst.row(plan.drawn_at) + m_px.pos : nullptr;
  const uint16_t* source = plan.source;
  for (int32_t r = 0; r < plan.runs; ++r) {
    const Run& run = plan.run[r];
    if (run.copies && earlier) {
      std::memcpy(row + run.at, earlier + run.at, size_t(run.len) * sizeof(uint16_t));
      continue;
    }
    if (!source) {
      source = row_source(bitmap_y, src);
      if (m_keep || m_in_place >= 0) plan.source = source;
    }
    if (run.copies) {
      std::memcpy(row + run.at, source + run.at, size_t(run.len) * sizeof(uint16_t));
    } else {
      run.op->copy_span(row + run.at, row + run.at + run.len, source + run.at);
    }
  }
  if (plan.drawn_at < 0) plan.drawn_at = dst_y;
}

}  // namespace

void draw_nine_part_rows(const Bitmap16& dst, const Bitmap16& bitmap, const SourceKinds& kinds,
                         const NinePlan& px, const NinePlan& py, Point p1, Point p2, int32_t shift,
                         const SpanOp& op) {
  NinePartRows rows(dst, bitmap, kinds, px, p1, p2, shift, op);
  int32_t y = py.pos;
  for (int32_t i = 0; i < py.start; ++i) rows.draw_row(y++, py.start_src + i);
  if (p2.y > p1.y) {
    int32_t sy = p1.y + py.phase;
    for (int32_t i = 0; i < py.middle; ++i) {
      rows.draw_row(y++, sy);
      sy = (sy + 1 == p2.y) ? p1.y : sy + 1;
    }
  } else {
    y += py.middle;
  }
  for (int32_t i = 0; i < py.end; ++i) rows.draw_row(y++, py.end_src + i);
}

}  // namespace teldora
