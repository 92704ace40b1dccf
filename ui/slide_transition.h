#pragma once
// "right", "bottom", "left", "top": the new picture slides in from that
// edge in 0.2 s, pushing the old one (screen changes only) out on the
// opposite side. Both are clipped to the element's rectangle.

#include "ui/visibility_transition.h"

namespace teldora {

class SlideTransition final : public VisibilityTransition {
 public:
  // The edge the new picture comes in from.
  enum class Side { Right, Bottom, Left, Top };

  explicit SlideTransition(Side side);

  std::unique_ptr<VisibilityTransition> clone() const override;
  void draw(RenderSurface& target, Point offset) override;

  Side side() const { return m_side; }

 private:
  Side m_side;
};

}  // namespace teldora
