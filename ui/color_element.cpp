#include "ui/color_element.h"

#include "gfx/fill_op.h"
#include "gfx/loaded_skin.h"
#include "gfx/rect_ops.h"
#include "ui/cover.h"

namespace teldora {

ColorElement::ColorElement() = default;
ColorElement::~ColorElement() = default;

void ColorElement::load(const LoadedSkin& skin, SkinNode node) {
  Element::load(skin, node);
  m_color = skin.get_color(node, u"color", Rgba{0, 0, 0, 255});
}

void ColorElement::draw(RenderSurface& target, Point offset) {
  const FillOp fill(m_color);
  const Cover* cover = CoverScope::current(target);
  if (!cover) {
    apply_rect(target, offset, size(), fill);
    return;
  }
  CoverRect parts[Cover::kMaxParts];
  const size_t n = cover->open_parts(visible_part(target, offset, size()), parts);
  for (size_t i = 0; i < n; ++i) {
    const CoverRect& part = parts[i];
    apply_rect(target, {part.x0, part.y0}, {part.x1 - part.x0, part.y1 - part.y0}, fill);
  }
}

void ColorElement::add_cover(Point offset, Cover& cover) { cover.add(CoverRect::of(offset, size())); }

void ColorElement::set_color(Rgba color) {
  if (color == m_color) return;
  m_color = color;
  mark_dirty_up();
}

}  // namespace teldora
