/*
 * Measures and places a row or column of children, with one set of code for both axes that picks x
 * or y values by m_axis. Along that axis measure_along adds up what the children need, and
 * distribute cuts the table's actual length into cells and sets each shown child's position and
 * size; across it the work goes to Element. The weights in m_ratios are matched to the children by
 * index alone, so sync_ratios runs before detach_child, add_child, set_ratio and distribute use
 * them.
 */
#include "ui/table_element.h"

#include <algorithm>

#include "gfx/loaded_skin.h"
#include "ui/anchor.h"

namespace teldora {

namespace {

// One shown child's numbers along the table's axis.
struct Cell {
  Element* child = nullptr;
  int32_t natural = 0;
  int32_t minimum = 0;
  int32_t borders = 0;
  int32_t ratio = 0;
  int32_t length = 0;
};

// Rounds towards minus infinity, where plain division rounds towards zero: floor_div(-7, 2) is -4,
// not -3. b must not be 0.
int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

TableElement::TableElement(Axis axis) : m_axis(axis) {}
TableElement::~TableElement() = default;

std::unique_ptr<Element> TableElement::make_horizontal() {
  return std::make_unique<TableElement>(Axis::X);
}
std::unique_ptr<Element> TableElement::make_vertical() {
  return std::make_unique<TableElement>(Axis::Y);
}

// Only the counts are compared: a mismatch sets every weight to 0, a match changes nothing.
void TableElement::sync_ratios() {
  // delete_children (a rebuild from the skin) drops every child without
  // telling us: the weights left over then belong to nobody.
  if (m_ratios.size() != child_count()) m_ratios.assign(child_count(), 0);
}

// The weight goes first, while the child still stands at index and the check can tell that the two
// belong together; a wrong index leaves the weights alone.
void TableElement::detach_child(Element* child, size_t index) {
  sync_ratios();
  if (index < m_ratios.size() && index < child_count() && this->child(index) == child)
    m_ratios.erase(m_ratios.begin() + static_cast<ptrdiff_t>(index));
  Element::detach_child(child, index);
}

void TableElement::add_child(std::unique_ptr<Element> child, size_t index,
                             const LoadedSkin& skin, SkinNode child_node,
                             std::u16string_view type) {
  sync_ratios();
  // Past the end means append. The clamp must come before the insert, as an iterator beyond end()
  // is not a valid place to insert.
  index = std::min(index, child_count());
  m_ratios.insert(m_ratios.begin() + static_cast<ptrdiff_t>(index),
                  skin.get_int(child_node, u"table_ratio", 0));
  Element::add_child(std::move(child), index, skin, child_node, type);
}

// An index without a child is ignored. A ratio of 0 or less takes no part in the sharing of extra
// length.
void TableElement::set_ratio(size_t index, int32_t ratio) {
  sync_ratios();
  if (index >= m_ratios.size()) return;
  m_ratios[index] = ratio;
  invalidate_measures_up();
}

void TableElement::child_visibility_changed() {
  // Only shown children take room.
  invalidate_measures_up();
}

void TableElement::measure_x(MeasurePair& pair) {
  if (m_axis == Axis::X) {
    measure_along(pair);
  } else {
    Element::measure_x(pair);
  }
}

void TableElement::measure_y(MeasurePair& pair) {
  if (m_axis == Axis::Y) {
    measure_along(pair);
  } else {
    Element::measure_y(pair);
  }
}

void TableElement::layout_children_x() {
  if (m_axis == Axis::X) {
    distribute();
  } else {
    Element::layout_children_x();
  }
}

void TableElement::layout_children_y() {
  if (m_axis == Axis::Y) {
    distribute();
  } else {
    Element::layout_children_y();
  }
}

void TableElement::measure_along(MeasurePair& pair) {
  const bool x_axis = m_axis == Axis::X;
  // The design size raises the natural length only, not the minimum.
  pair.natural = std::max(pair.natural, x_axis ? design_size().x : design_size().y);
  int32_t sum_need = 0;
  int32_t sum_slack = 0;
  for (const auto& child : children()) {
    if (!child->visible()) continue;
    const MeasurePair c = x_axis ? child->natural_x() : child->natural_y();
    const Anchor mode = x_axis ? child->anchor_x() : child->anchor_y();
    const int32_t bmin = x_axis ? child->border_min().x : child->border_min().y;
    const int32_t bmax = x_axis ? child->border_max().x : child->border_max().y;
    sum_need += anchor_need(mode, bmin, c.natural, bmax);
    sum_slack += c.natural - c.minimum;
  }
  pair.natural = std::max(pair.natural, sum_need);
  // Taking the slack off the needs leaves borders and minimums. A child with natural 100, minimum
  // 60 and a need of 110 adds 110 to the natural length and 110 - 40 = 70 to the minimum.
  pair.minimum = std::max(pair.minimum, sum_need - sum_slack);
}

void TableElement::distribute() {
  const bool x_axis = m_axis == Axis::X;
  sync_ratios();
  // Children are placed in the coordinates of the table's own x and y, so the first cell starts
  // there and not at 0.
  const int32_t start = x_axis ? x() : y();
  const int32_t length = x_axis ? w() : h();

  std::vector<Cell> cells;
  cells.reserve(child_count());
  int64_t avail = length;
  int64_t sum_min = 0;
  int64_t sum_nat = 0;
  int64_t sum_ratio = 0;
  for (size_t i = 0; i < child_count(); ++i) {
    Element* c = child(i);
    if (!c->visible()) continue;
    const MeasurePair m = x_axis ? c->natural_x() : c->natural_y();
    Cell cell;
    cell.child = c;
    cell.minimum = std::max(m.minimum, 0);
    // A minimum above the natural length wins: such a child is never short.
    cell.natural = std::max(m.natural, cell.minimum);
    cell.borders = x_axis ? c->border_min().x + c->border_max().x
                          : c->border_min().y + c->border_max().y;
    cell.ratio = m_ratios[i];
    avail -= cell.borders;
    sum_min += cell.minimum;
    sum_nat += cell.natural;
    // Weights below 1 stay out of the sum just as they are passed over in the sharing, so the
    // shares add up to extra.
    if (cell.ratio > 0) sum_ratio += cell.ratio;
    cells.push_back(cell);
  }

  auto place = [&](const Cell& cell, int32_t cell_start) {
    Element* c = cell.child;
    const Anchor mode = x_axis ? c->anchor_x() : c->anchor_y();
    const int32_t bmin = x_axis ? c->border_min().x : c->border_min().y;
    const int32_t bmax = x_axis ? c->border_max().x : c->border_max().y;
    const int32_t cell_length = cell.length + cell.borders;
    const int32_t size = anchor_size(mode, bmin, cell.length, bmax, cell_length);
    const int32_t offset = anchor_pos(mode, bmin, size, bmax, cell_length);
    if (x_axis) {
      c->set_horizontal(cell_start + offset, size);
    } else {
      c->set_vertical(cell_start + offset, size);
    }
    return cell_start + cell_length;
  };

  if (avail < 1) {
    for (const Cell& cell : cells) {
      if (x_axis) {
        cell.child->set_horizontal(start, 0);
      } else {
        cell.child->set_vertical(start, 0);
      }
    }
    return;
  }

  if (sum_min < avail) {
    int64_t to_share;
    int64_t extra;
    if (sum_nat < avail) {
      to_share = sum_nat - sum_min;
      extra = avail - sum_nat;
    } else {
      to_share = avail - sum_min;
      extra = 0;
    }
    int64_t n_flex = 0;
    for (Cell& cell : cells) {
      cell.length = cell.minimum;
      if (cell.natural > cell.minimum) ++n_flex;
    }
    // Each round hands out to_share evenly among the children still short;
    // what a child cannot take goes round again. A child that reaches its
    // natural length leaves the round, so the rounds end.
    while (to_share > 0 && n_flex > 0) {
      int64_t t = 0;
      int64_t surplus = 0;
      int64_t still_short = 0;
      for (Cell& cell : cells) {
        if (cell.length >= cell.natural) continue;
        t += to_share;
        // The difference of two floors hands out whole pixels that add up to to_share: 10 among 3
        // gives 3, 3 and 4. In full, avail 100 with minimum/natural 10/20 and 10/100 shares 80 as
        // 40 each; the first takes 10, and its surplus of 30 brings the second to 80.
        const int64_t share = floor_div(t, n_flex) - floor_div(t - to_share, n_flex);
        const int64_t room = cell.natural - cell.length;
        if (share < room) {
          cell.length += static_cast<int32_t>(share);
          ++still_short;
        } else {
          surplus += share - room;
          cell.length = cell.natural;
        }
      }
      n_flex = still_short;
      to_share = surplus;
    }
    // The extra length goes to the weighted children in proportion to
    // their weights, in cumulative whole pixels so that exactly the extra
    // is handed out.
    int64_t r = 0;
    int32_t cell_start = start;
    for (Cell& cell : cells) {
      if (cell.ratio > 0 && sum_ratio > 0) {
        const int64_t q = cell.ratio;
        // Extra 10 with weights 1 and 2 gives 3 - 0 = 3 and 10 - 3 = 7.
        cell.length += static_cast<int32_t>(floor_div((r + q) * extra, sum_ratio) -
                                            floor_div(r * extra, sum_ratio));
        r += q;
      }
      cell_start = place(cell, cell_start);
    }
    return;
  }

  // No room for the minimums: shrink them all in proportion.
  int64_t m = 0;
  int32_t cell_start = start;
  for (Cell& cell : cells) {
    // Here sum_min is at least avail, so at least 1, and can be divided by. Minimums 10 and 20 in
    // 25 pixels become 8 and 25 - 8 = 17.
    cell.length = static_cast<int32_t>(floor_div((m + cell.minimum) * avail, sum_min) -
                                       floor_div(m * avail, sum_min));
    m += cell.minimum;
    cell_start = place(cell, cell_start);
  }
}

}  // namespace teldora
