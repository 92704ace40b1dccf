/*
 * Draws a bitmap as a nine-part picture and remembers what kinds of pixels it holds. Drawing
 * forces the four points of each axis into order inside the bitmap, intersects the rectangle with
 * the target's clip, plans the two axes separately and hands both plans to the row drawing. A
 * picture without pixels draws nothing.
 */
#include "gfx/picture.h"

#include <algorithm>
#include <utility>

#include "gfx/nine_part_rows.h"
#include "gfx/nine_plan.h"
#include "gfx/render_surface.h"
#include "gfx/span_op.h"

namespace teldora {

namespace {

// Moves four coordinates of one axis into [0, limit] and into order.
void order_axis(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t limit) {
  // Each result is the lower bound of the next, so the bounds never cross: with limit 10, (4, 2,
  // 15, 8) becomes (4, 4, 10, 10).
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
  // The scan is not repeated, so pixels changed after the first call go unnoticed.
  if (m_kinds_known) return m_kinds;
  m_kinds_known = true;
  // Neutral values for the OR and AND below, and the answer for a picture without pixels.
  m_kinds = SourceKinds{false, true};
  if (!m_bitmap || !m_bitmap->pixels()) return m_kinds;
  for (int32_t y = 0; y < m_bitmap->height(); ++y) {
    const SourceKinds row = kinds_of(m_bitmap->row(y), m_bitmap->width());
    m_kinds.has_key |= row.has_key;
    m_kinds.all_marked &= row.all_marked;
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
  // The limit counts repeated pixels: width 100 with a remaining shift of 1 gives 200.
  order_axis(p0.x, p1.x, p2.x, p3.x, m_bitmap->width() << shift);
  order_axis(p0.y, p1.y, p2.y, p3.y, m_bitmap->height() << shift);

  const Point lo = target.clip_min();
  const Point hi = target.clip_max();
  const int64_t vx0 = std::max<int64_t>(lo.x, position.x);
  const int64_t vx1 = std::min<int64_t>(hi.x, int64_t(position.x) + size.x);
  const int64_t vy0 = std::max<int64_t>(lo.y, position.y);
  const int64_t vy1 = std::min<int64_t>(hi.y, int64_t(position.y) + size.y);
  // make_nine_plan needs a visible part that is not empty; past this test the bounds lie within
  // the clip and fit int32_t.
  if (vx0 >= vx1 || vy0 >= vy1) return;

  const NinePlan px = make_nine_plan(position.x, size.x, p0.x, p1.x, p2.x, p3.x, int32_t(vx0),
                                     int32_t(vx1));
  const NinePlan py = make_nine_plan(position.y, size.y, p0.y, p1.y, p2.y, p3.y, int32_t(vy0),
                                     int32_t(vy1));
  if (px.size <= 0 || py.size <= 0) return;
  draw_nine_part_rows(*dst, *m_bitmap, kinds(), px, py, p1, p2, shift, op);
}

const std::shared_ptr<Picture>& placeholder_picture() {
  // Built at the first call, then shared by every caller.
  static const std::shared_ptr<Picture> picture = [] {
    auto bitmap = create_cleared_bitmap(1, 1);
    return std::make_shared<Picture>(std::u16string(), std::move(bitmap));
  }();
  return picture;
}

}  // namespace teldora
