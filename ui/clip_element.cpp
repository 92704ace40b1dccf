#include "ui/clip_element.h"

#include "gfx/clip_scope.h"
#include "ui/cover.h"

namespace teldora {

ClipElement::ClipElement() = default;
ClipElement::~ClipElement() = default;

void ClipElement::add_cover(Point offset, Cover& cover) {
  Cover inside;
  add_children_cover(offset, inside);
  inside.clip_to(CoverRect::of(offset, size()));
  cover.add(inside);
}

void ClipElement::draw(RenderSurface& target, Point offset) {
  const ClipScope clip(target, offset, size());
  Element::draw(target, offset);
}

}  // namespace teldora
