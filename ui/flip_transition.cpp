#include "ui/flip_transition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace teldora {

FlipTransition::FlipTransition() : VisibilityTransition(0.5) {}

std::unique_ptr<VisibilityTransition> FlipTransition::clone() const {
  return std::make_unique<FlipTransition>();
}

FlipTransition::Face FlipTransition::face_for(Point picture, Point area) {
  const double W = area.x;
  const double H = area.y;
  Face face;
  face.left = -W / H;
  face.right = (2.0 * picture.x - W) / H;
  face.yc = (picture.y - H) / H;
  face.half = picture.y / H;
  return face;
}

void FlipTransition::start(RenderSurface* from, Direction direction, RenderSurface* to) {
  VisibilityTransition::start(from, direction, to);
  m_area = m_to.size();
  if (m_area.y > 0) {
    m_front = face_for(m_from.size(), m_area);
    m_back = face_for(m_to.size(), m_area);
  }
}

void FlipTransition::edges_at(double p, Edge& first, Edge& second) const {
  const double W = m_area.x;
  const double H = m_area.y;
  const double left = (1 - p) * m_front.left + p * m_back.left;
  const double right = (1 - p) * m_front.right + p * m_back.right;
  const double yc = (1 - p) * m_front.yc + p * m_back.yc;
  const double g = (1 - p) * m_front.half + p * m_back.half;
  const double angle = std::numbers::pi * p;
  const double vy = g * std::cos(angle);
  const double vz = g * std::sin(angle);
  // The first edge is L − V and R − V, the second L + V and R + V; both
  // ends of an edge share Y and Z, so each projects to one screen row.
  auto project = [&](double y, double z) {
    Edge e;
    e.z = z;
    e.y = H / 2 + H * y / z;
    e.x_left = W / 2 + H * left / z;
    e.x_right = W / 2 + H * right / z;
    return e;
  };
  first = project(yc - vy, 2.0 - vz);
  second = project(yc + vy, 2.0 + vz);
}

void FlipTransition::draw(RenderSurface& target, Point offset) {
  if (m_area.x <= 0 || m_area.y <= 0) return;
  Edge first;
  Edge second;
  edges_at(m_progress, first, second);
  // The card never comes this close, unless a face is much taller than
  // the area; then the frame is skipped rather than projected through the
  // viewer.
  if (first.z <= 0.05 || second.z <= 0.05) return;
  if (first.y < second.y) {
    fill(target, offset, m_from, first, 0.0, second, 1.0);
  } else {
    // Past edge-on: the back face, mirrored so that it stands upright.
    fill(target, offset, m_to, second, 0.0, first, 1.0);
  }
}

void FlipTransition::fill(RenderSurface& target, Point offset, const RenderSurface& picture,
                          const Edge& upper, double v_upper, const Edge& lower,
                          double v_lower) const {
  const Bitmap16* source = picture.target();
  const Bitmap16* dest = target.target();
  if (!source || !dest || source->width() <= 0 || source->height() <= 0) return;
  const double span = lower.y - upper.y;
  if (span <= 0) return;

  const int32_t src_w = source->width();
  const int32_t src_h = source->height();
  // Rows of the area, then of the target's clip.
  const int32_t area_top = std::max<int32_t>(0, static_cast<int32_t>(std::ceil(upper.y)));
  const int32_t area_bottom = std::min<int32_t>(m_area.y, static_cast<int32_t>(std::ceil(lower.y)));
  const int32_t row_first = std::max(area_top + offset.y, target.clip_min().y);
  const int32_t row_last = std::min(area_bottom + offset.y, target.clip_max().y);
  const int32_t col_min = std::max(offset.x, target.clip_min().x);
  const int32_t col_max = std::min(offset.x + m_area.x, target.clip_max().x);
  if (col_min >= col_max) return;

  // Perspective: 1/Z and v/Z vary linearly down the screen.
  const double iz_upper = 1.0 / upper.z;
  const double iz_lower = 1.0 / lower.z;
  for (int32_t row = row_first; row < row_last; ++row) {
    const double t = ((row - offset.y) + 0.5 - upper.y) / span;
    if (t < 0 || t > 1) continue;
    const double iz = iz_upper + (iz_lower - iz_upper) * t;
    const double vz = v_upper * iz_upper + (v_lower * iz_lower - v_upper * iz_upper) * t;
    const double v = vz / iz;
    const int32_t src_row = std::clamp(static_cast<int32_t>(v * src_h), 0, src_h - 1);

    const double left = upper.x_left + (lower.x_left - upper.x_left) * t;
    const double right = upper.x_right + (lower.x_right - upper.x_right) * t;
    if (right - left < 1.0) continue;
    const int32_t x0 = static_cast<int32_t>(std::ceil(left - 0.5));
    const int32_t x1 = static_cast<int32_t>(std::ceil(right - 0.5));
    // Columns step through the picture in 1/1024 pixel units.
    const int64_t step = static_cast<int64_t>(src_w * 1024.0 / (right - left));
    const int32_t first = std::max(x0 + offset.x, col_min);
    const int32_t last = std::min(x1 + offset.x, col_max);
    if (first >= last) continue;
    int64_t fx = (first - offset.x - x0) * step;
    const uint16_t* src = source->row(src_row);
    uint16_t* dst = dest->row(row);
    for (int32_t x = first; x < last; ++x, fx += step) {
      const int64_t sx = std::min<int64_t>(fx >> 10, src_w - 1);
      dst[x] = src[sx];
    }
  }
}

}  // namespace teldora
