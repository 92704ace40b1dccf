#pragma once
// The row model shared by the contact card and the field chooser: a list of
// ints, each a position in the screen's items (a field, an offered kind) or
// one of the fixed rows below. Items are grouped by their kind's group: a
// group separator before the first item and before every item whose group
// differs from the one above, a plain separator between items of one group.
//
// When the items change one at a time (another program changed the
// contact), RowPatch tells the list exactly which rows went and came, so
// that the rows on screen are patched and not rebuilt.

#include <cstdint>
#include <functional>
#include <vector>

#include "model/contact.h"

namespace teldora {

namespace field_row {
inline constexpr int32_t group_separator = -1;
inline constexpr int32_t separator = -2;
inline constexpr int32_t head = -3;
inline constexpr int32_t buttons = -4;
}  // namespace field_row

// What frame of the "icons" multi-node a kind shows: 0 Mobile, 1 the other
// phone kinds, 2 e-mail, 3 the web page, 7 every other kind.
int32_t field_icon_frame(FieldKind kind);

// The rows for items of these kinds, in this order: lead rows first (the
// card's head), then the grouped items, then the trailing rows (the card's
// group separator and buttons row in edit mode). A chooser with nothing to
// offer passes close_empty = false and gets the lead rows alone.
struct RowShape {
  std::vector<int32_t> lead;
  std::vector<int32_t> trail;
  bool close_with_separator = false;  // a group separator after the last item
};
std::vector<int32_t> build_field_rows(const std::vector<FieldKind>& kinds, const RowShape& shape);

// The fields in kind order; equal kinds keep their order.
void sort_by_kind(std::vector<ContactField>& fields);

// Reports how one list of rows became another when one item was inserted
// or removed: the rows they share at the start and at the end stay, the
// rows between are removed (last first) and the new ones inserted (first
// first). Rows are compared by what they show (the item's kind, or the
// kind of fixed row), not by their value, since item positions shift.
struct RowChanges {
  std::function<void(int32_t row)> removed;
  std::function<void(int32_t row)> inserted;
};
void patch_rows(const std::vector<int32_t>& old_rows, const std::vector<FieldKind>& old_kinds,
                const std::vector<int32_t>& new_rows, const std::vector<FieldKind>& new_kinds,
                const RowChanges& changes);

// Walks two kind-ordered lists the way a merge does and calls step after
// each change, with the list as it stands then: an item of a kind only the
// new list has is inserted at its place, one only the old list has is
// removed, and an item of a kind both have is kept (changed() is told its
// position when keep_equal says it differs). On return current equals
// target.
template <typename T, typename KindOf>
void merge_by_kind(std::vector<T>& current, const std::vector<T>& target, KindOf kind_of,
                   const std::function<void(size_t, bool inserted)>& step,
                   const std::function<bool(const T&, const T&)>& differs = {},
                   const std::function<void(size_t)>& changed = {}) {
  size_t i = 0;
  while (i < target.size() || i < current.size()) {
    if (i >= target.size()) {
      current.erase(current.begin() + std::ptrdiff_t(i));
      step(i, false);
      continue;
    }
    if (i >= current.size() || to_int(kind_of(target[i])) < to_int(kind_of(current[i]))) {
      current.insert(current.begin() + std::ptrdiff_t(i), target[i]);
      step(i, true);
      ++i;
      continue;
    }
    if (to_int(kind_of(current[i])) < to_int(kind_of(target[i]))) {
      current.erase(current.begin() + std::ptrdiff_t(i));
      step(i, false);
      continue;
    }
    if (differs && differs(current[i], target[i])) {
      current[i] = target[i];
      if (changed) changed(i);
    }
    ++i;
  }
}

}  // namespace teldora
