#pragma once
// TableElement, types "htable" and "vtable": lays its shown children out
// one after another along one axis (x for "htable", y for "vtable"),
// sharing the table's length by the children's natural and minimum sizes
// and by their weights ("table_ratio" of each child node, default 0).
//
// Along the axis, with avail = length − the children's borders:
//  - avail < 1: every shown child gets length 0 at the table's start;
//  - Σ minimum < avail: each child starts at its minimum; the room up to the
//    natural lengths is shared evenly among the children still short of
//    theirs (whole pixels, remainders to the later children); what is left
//    beyond the natural lengths goes to the weighted children in
//    proportion to their weights, or stays empty after the last cell;
//  - otherwise the lengths are proportional to the minimums.
// Hidden children take no room and keep their old placement; showing or
// hiding one invalidates the table's measures. Across the axis the table
// measures and places its children like a plain element.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/anchor.h"
#include "ui/element.h"

namespace teldora {

class TableElement : public Element {
 public:
  // Along X for "htable", along Y for "vtable".
  explicit TableElement(Axis axis);
  ~TableElement() override;

  // For the factory: "htable" and "vtable".
  static std::unique_ptr<Element> make_horizontal();
  static std::unique_ptr<Element> make_vertical();

  void detach_child(Element* child, size_t index) override;
  // Records the child node's "table_ratio" at the child's index.
  void add_child(std::unique_ptr<Element> child, size_t index, const LoadedSkin& skin,
                 SkinNode child_node, std::u16string_view type) override;
  void child_visibility_changed() override;
  void layout_children_x() override;
  void layout_children_y() override;
  void measure_x(MeasurePair& pair) override;
  void measure_y(MeasurePair& pair) override;

  Axis axis() const { return m_axis; }
  // The weights, parallel to the children.
  const std::vector<int32_t>& ratios() const { return m_ratios; }
  // For tables built in code; invalidates the measures.
  void set_ratio(size_t index, int32_t ratio);

 private:
  void sync_ratios();
  void measure_along(MeasurePair& pair);
  void distribute();

  Axis m_axis;
  std::vector<int32_t> m_ratios;
};

}  // namespace teldora
