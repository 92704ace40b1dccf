#pragma once
// "right", "bottom", "left", "top": the new picture slides in from that
// edge in 0.2 s, pushing the old one (screen changes only) out on the
// opposite side. Both are clipped to the element's rectangle.

#include "ui/visibility_transition.h"

namespace teldora {

class SlideTransition final : public VisibilityTransition {
 public:
  // side: 0 right, 1 bottom, 2 left, 3 top.
  explicit SlideTransition(int32_t side);

  std::unique_ptr<VisibilityTransition> clone() const override;
  void draw(RenderSurface& target, Point offset) override;

  int32_t side() const { return m_side; }

 private:
  int32_t m_side;
};

}  // namespace teldora
