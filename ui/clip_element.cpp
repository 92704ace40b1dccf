#include "ui/clip_element.h"

#include "gfx/clip_scope.h"

namespace teldora {

ClipElement::ClipElement() = default;
ClipElement::~ClipElement() = default;

void ClipElement::draw(RenderSurface& target, Point offset) {
  const ClipScope clip(target, offset, size());
  Element::draw(target, offset);
}

}  // namespace teldora
