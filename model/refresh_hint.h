#pragma once
// What changed in the Document, sent to every listener: one kind, the
// position it concerns and, where the kind names a contact, its identifier.

#include <cstdint>
#include <string_view>

namespace teldora {

enum class RefreshKind {
  sort_change,       // sorted, filtered and favourites were re-sorted, filtered rebuilt
  favorite_add,      // a favourite was inserted at index (contact_id)
  favorite_remove,   // the favourite at index was removed (contact_id)
  favorite_change,   // the favourite at index was re-read (same position)
  recent_add,        // a call was appended at index (always the last one)
  recent_change,     // the call at index was linked, re-linked or unlinked
  contact_change,    // the contact contact_id was re-read
  contact_remove,    // the contact contact_id was deleted
  filter_change,     // a new filter was applied; filtered now holds index entries
  filtered_remove,   // the entry at index left filtered
  filtered_add,      // an entry was inserted into filtered at index
  filtered_change,   // the entry at index of filtered was re-read, same position
  sorted_remove,     // the entry at index left sorted
  sorted_add,        // an entry was inserted into sorted at index
  sorted_change,     // the entry at index of sorted was re-read, same position
  load_done,         // the initial load finished (contacts, favourites, calls)
};

struct RefreshHint {
  RefreshKind kind = RefreshKind::sort_change;
  // Into recents, favourites, filtered or sorted, as the kind says; the
  // size of filtered for filter_change; 0 where the kind names no position.
  int32_t index = 0;
  // The contact of favorite_add, favorite_remove, contact_change and
  // contact_remove; 0 for the other kinds.
  uint32_t contact_id = 0;
};

// "sort_change" … "load_done", for logs and tests.
std::string_view refresh_kind_name(RefreshKind kind);

class DocumentListener {
 public:
  virtual ~DocumentListener() = default;
  virtual void on_document_refresh(const RefreshHint& hint) = 0;
};

}  // namespace teldora
