/*
 * Shows a fraction as the length of the "#line" element inside the bar. load() finds the line,
 * set_fraction() stores the value and asks for a new layout, and each layout pass places the other
 * children by anchor and border before it gives the line to place_line() for its axis. A new
 * fraction therefore shows only after the next layout.
 */
#include "ui/progress_element.h"

#include <cmath>

#include "gfx/loaded_skin.h"
#include "skin/vocabulary.h"
#include "ui/anchor.h"

namespace teldora {

ProgressElement::ProgressElement() = default;
ProgressElement::~ProgressElement() = default;

void ProgressElement::load(const LoadedSkin& skin, SkinNode node) {
  Element::load(skin, node);
  m_line = find_descendant(template_id::line);
  if (m_line) m_line->set_observer(nullptr);
}

void ProgressElement::set_fraction(double value) {
  // A fraction outside 0 … 1 would push the line past the bar.
  if (!(value > 0.0)) value = 0.0;
  if (value > 1.0) value = 1.0;
  // An unchanged fraction causes no new layout. Not a number has already become 0 here, so the
  // comparison can be relied on.
  if (value == m_fraction) return;
  m_fraction = value;
  invalidate_measures_up();
}

void ProgressElement::layout_children_x() {
  for (const auto& child : children()) {
    if (child.get() == m_line) continue;
    const int32_t natural = child->natural_x().natural;
    const int32_t size =
        anchor_size(child->anchor_x(), child->border_min().x, natural, child->border_max().x, w());
    const int32_t offset =
        anchor_pos(child->anchor_x(), child->border_min().x, size, child->border_max().x, w());
    child->set_horizontal(x() + offset, size);
  }
  if (m_line) place_line(Axis::X);
}

void ProgressElement::layout_children_y() {
  for (const auto& child : children()) {
    if (child.get() == m_line) continue;
    const int32_t natural = child->natural_y().natural;
    const int32_t size =
        anchor_size(child->anchor_y(), child->border_min().y, natural, child->border_max().y, h());
    const int32_t offset =
        anchor_pos(child->anchor_y(), child->border_min().y, size, child->border_max().y, h());
    child->set_vertical(y() + offset, size);
  }
  if (m_line) place_line(Axis::Y);
}

void ProgressElement::place_line(Axis axis) {
  const bool x_axis = axis == Axis::X;
  Element& line = *m_line;
  const Anchor mode = x_axis ? line.anchor_x() : line.anchor_y();
  const int32_t bmin = x_axis ? line.border_min().x : line.border_min().y;
  const int32_t bmax = x_axis ? line.border_max().x : line.border_max().y;
  const int32_t full = x_axis ? w() : h();
  // The fraction applies to what the borders leave: on a bar 200 wide with borders needing 20, a
  // fraction of 0.5 gives 180 * 0.5 = 90.
  const int32_t borders = anchor_need(mode, bmin, 0, bmax);
  double scaled = std::trunc(double(full - borders) * m_fraction);
  // Less than one pixel counts as no length, and so does the negative value that results when the
  // borders need more than the bar has.
  const int32_t length = scaled < 1.0 ? 0 : static_cast<int32_t>(scaled);
  const int32_t size = anchor_size(mode, bmin, length, bmax, full);
  const int32_t offset = anchor_pos(mode, bmin, size, bmax, full);
  if (x_axis) {
    line.set_horizontal(x() + offset, size);
  } else {
    line.set_vertical(y() + offset, size);
  }
}

}  // namespace teldora
