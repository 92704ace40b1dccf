/*
 * Turns an ordered list of kinds into list rows and reports how two such row lists differ. Rows
 * from zero up are positions in the kinds, negative ones are fixed rows. Grouping compares
 * neighbours only, so a group whose kinds are scattered gets a group separator for each run.
 */
#include "screens/field_rows.h"

#include <algorithm>

namespace teldora {

int32_t field_icon_frame(FieldKind kind) {
  if (kind == FieldKind::Mobile) return 0;
  switch (field_group(kind)) {
    case FieldGroup::Phone: return 1;
    case FieldGroup::Email: return 2;
    case FieldGroup::Web: return 3;
    case FieldGroup::Other: break;
  }
  return 7;
}

std::vector<int32_t> build_field_rows(const std::vector<FieldKind>& kinds, const RowShape& shape) {
  std::vector<int32_t> rows = shape.lead;
  for (size_t i = 0; i < kinds.size(); ++i) {
    // Two phone kinds and then an e-mail, with no lead rows, give -1, 0, -2, 1, -1, 2. The test
    // for 0 also keeps kinds[i - 1] in range.
    const bool new_group = i == 0 || field_group(kinds[i]) != field_group(kinds[i - 1]);
    rows.push_back(new_group ? field_row::group_separator : field_row::separator);
    rows.push_back(int32_t(i));
  }
  if (shape.close_with_separator && !kinds.empty()) rows.push_back(field_row::group_separator);
  rows.insert(rows.end(), shape.trail.begin(), shape.trail.end());
  return rows;
}

void sort_by_kind(std::vector<ContactField>& fields) {
  std::stable_sort(fields.begin(), fields.end(), [](const ContactField& a, const ContactField& b) {
    return to_int(a.kind) < to_int(b.kind);
  });
}

namespace {

// What a row shows: a fixed row by its value, an item by its kind (kinds
// are 0 … 23, fixed rows negative, so the two never meet).
int32_t row_key(int32_t row, const std::vector<FieldKind>& kinds) {
  if (row < 0) return row - 100;
  return size_t(row) < kinds.size() ? to_int(kinds[size_t(row)]) : -1000;
}

}  // namespace

void patch_rows(const std::vector<int32_t>& old_rows, const std::vector<FieldKind>& old_kinds,
                const std::vector<int32_t>& new_rows, const std::vector<FieldKind>& new_kinds,
                const RowChanges& changes) {
  size_t prefix = 0;
  while (prefix < old_rows.size() && prefix < new_rows.size() &&
         row_key(old_rows[prefix], old_kinds) == row_key(new_rows[prefix], new_kinds))
    ++prefix;
  size_t suffix = 0;
  // Bounded by prefix so that no row is matched twice. When two items of one kind become three,
  // prefix takes all 4 old rows, suffix stays 0 and rows 4 and 5 are inserted; unbounded, suffix
  // would reach 3 and hide both.
  while (suffix < old_rows.size() - prefix && suffix < new_rows.size() - prefix &&
         row_key(old_rows[old_rows.size() - 1 - suffix], old_kinds) ==
             row_key(new_rows[new_rows.size() - 1 - suffix], new_kinds))
    ++suffix;
  // r is one past the row, so the unsigned count never drops below zero.
  for (size_t r = old_rows.size() - suffix; r > prefix; --r)
    if (changes.removed) changes.removed(int32_t(r - 1));
  for (size_t r = prefix; r < new_rows.size() - suffix; ++r)
    if (changes.inserted) changes.inserted(int32_t(r));
}

}  // namespace teldora
