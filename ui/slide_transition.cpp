/*
 * Draws one step of a picture change in which the new picture pushes the old one along one axis,
 * both placed from the same truncated distance so that they stay exactly one picture size apart.
 */
#include "ui/slide_transition.h"

#include "gfx/clip_scope.h"
#include "gfx/copy_op.h"
#include "gfx/rect_ops.h"

namespace teldora {

SlideTransition::SlideTransition(Side side) : VisibilityTransition(1.0), m_side(side) {}

std::unique_ptr<VisibilityTransition> SlideTransition::clone() const {
  return std::make_unique<SlideTransition>(m_side);
}

void SlideTransition::draw(RenderSurface& target, Point offset) {
  const Point size = m_to.size();
  const double q = 1.0 - m_progress;
  const int32_t dx = static_cast<int32_t>(q * size.x);
  const int32_t dy = static_cast<int32_t>(q * size.y);
  Point to_at;
  Point from_at;
  // With a width of 200 and m_progress at 0.25, dx is 150: for Right the new picture starts at 150
  // and the old one at -50.
  switch (m_side) {
    case Side::Right:
      to_at = {dx, 0};
      from_at = {dx - size.x, 0};
      break;
    case Side::Bottom:
      to_at = {0, dy};
      from_at = {0, dy - size.y};
      break;
    case Side::Left:
      to_at = {-dx, 0};
      from_at = {-dx + size.x, 0};
      break;
    case Side::Top:
      to_at = {0, -dy};
      from_at = {0, -dy + size.y};
      break;
  }
  ClipScope clip(target, offset, size);
  if (m_from.target()) blit(m_from, target, offset + from_at, CopyOp());
  if (m_to.target()) blit(m_to, target, offset + to_at, *m_blit_op);
}

}  // namespace teldora
