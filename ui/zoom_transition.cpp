/*
 * Draws m_from unscaled, then m_to over it, scaled about its centre by a curve of the base class's
 * progress.
 */
#include "ui/zoom_transition.h"

#include <cmath>
#include <numbers>

#include "gfx/copy_op.h"
#include "gfx/rect_ops.h"

namespace teldora {

ZoomTransition::ZoomTransition(Kind kind)
    : VisibilityTransition(kind == Kind::Pop ? 0.5 : 1.0), m_kind(kind) {}

std::unique_ptr<VisibilityTransition> ZoomTransition::clone() const {
  return std::make_unique<ZoomTransition>(m_kind);
}

double ZoomTransition::scale_at(Kind kind, double p) {
  if (kind == Kind::Scale) return p * p;
  const double a = 1.5 * std::numbers::pi * p;
  // The + 1 keeps the divisor above 0 and makes the scale 0 at p = 0, where the cosine is 1.
  return 1.0 - std::cos(a) / (a + 1.0);
}

void ZoomTransition::draw(RenderSurface& target, Point offset) {
  if (m_from.target()) blit(m_from, target, offset, CopyOp());
  const Point full = m_to.size();
  const double s = scale_at(m_kind, m_progress);
  const Point drawn{static_cast<int32_t>(full.x * s), static_cast<int32_t>(full.y * s)};
  // Past full size the shift turns negative: a width of 100 drawn at 124 starts 12 pixels further
  // left.
  const Point at = offset + Point{(full.x - drawn.x) / 2, (full.y - drawn.y) / 2};
  if (drawn.x > 0 && drawn.y > 0) blit_scaled(m_to, target, at, drawn, *m_blit_op);
}

}  // namespace teldora
