#pragma once
// "scale" and "pop": the picture grows from its centre. "scale" scales it
// by p² in 0.2 s; "pop" by 1 − cos(1.5πp) / (1.5πp + 1) in 0.4 s, which
// overshoots to about 124 % near p = 2/3 and settles at full size.

#include "ui/visibility_transition.h"

namespace teldora {

class ZoomTransition final : public VisibilityTransition {
 public:
  enum class Kind { Scale, Pop };
  explicit ZoomTransition(Kind kind);

  std::unique_ptr<VisibilityTransition> clone() const override;
  void draw(RenderSurface& target, Point offset) override;

  Kind kind() const { return m_kind; }
  // The scale factor at progress p.
  static double scale_at(Kind kind, double p);

 private:
  Kind m_kind;
};

}  // namespace teldora
