#pragma once
// ClipElement, type "clip": draws its children clipped to its own
// rectangle (children placed past its edges are cut there).

#include "ui/element.h"

namespace teldora {

class ClipElement : public Element {
 public:
  ClipElement();
  ~ClipElement() override;

  void draw(RenderSurface& target, Point offset) override;
  // The children's covers inside the rectangle.
  void add_cover(Point offset, Cover& cover) override;
};

}  // namespace teldora
