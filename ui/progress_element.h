#pragma once
// ProgressElement, type "progress": sizes its descendant "#line" to a
// fraction of its own length. The line's anchor modes choose the growing
// axis: along an axis where the line is anchored "BOTH_SIDE" it fills the
// bar whatever the fraction. Every other child is placed as in a plain
// element; a bar without "#line" places nothing specially.

#include "ui/anchor.h"
#include "ui/element.h"

namespace teldora {

class ProgressElement : public Element {
 public:
  ProgressElement();
  ~ProgressElement() override;

  void load(const LoadedSkin& skin, SkinNode node) override;
  void layout_children_x() override;
  void layout_children_y() override;

  // Stores the fraction, kept within 0 … 1 (not a number counts as 0),
  // and invalidates measures up so the next layout re-places the line.
  void set_fraction(double value);
  double fraction() const { return m_fraction; }
  Element* line() const { return m_line; }

 private:
  void place_line(Axis axis);

  double m_fraction = 0.0;
  Element* m_line = nullptr;
};

}  // namespace teldora
