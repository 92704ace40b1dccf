#include "ui/color_element.h"

#include "gfx/fill_op.h"
#include "gfx/loaded_skin.h"
#include "gfx/rect_ops.h"

namespace teldora {

ColorElement::ColorElement() = default;
ColorElement::~ColorElement() = default;

void ColorElement::load(const LoadedSkin& skin, SkinNode node) {
  Element::load(skin, node);
  m_color = skin.get_color(node, u"color", Rgba{0, 0, 0, 255});
}

void ColorElement::draw(RenderSurface& target, Point offset) {
  apply_rect(target, offset, size(), FillOp(m_color));
}

void ColorElement::set_color(Rgba color) {
  if (color == m_color) return;
  m_color = color;
  mark_dirty_up();
}

}  // namespace teldora
