#pragma once
// What changed in the Document, sent to every listener. Exactly one flag is
// set in every hint; only the integers named for that flag mean anything.

#include <cstdint>

namespace teldora {

struct RefreshHint {
  int32_t recent_index = 0;
  int32_t contact_id = 0;
  int32_t filtered_index = 0;
  int32_t contact_index = 0;
  int32_t favorite_index = 0;
  bool is_sort_change = false;
  bool is_favorite_add = false;
  bool is_favorite_remove = false;
  bool is_favorite_change = false;
  bool is_recent_add = false;
  bool is_recent_change = false;
  bool is_contact_change = false;
  bool is_contact_remove = false;
  bool is_filter_change = false;
  bool is_filtered_remove = false;
  bool is_filtered_add = false;
  bool is_filtered_change = false;
  bool is_sorted_remove = false;
  bool is_sorted_add = false;
  bool is_sorted_change = false;
  bool is_load_done = false;
};

class DocumentListener {
 public:
  virtual ~DocumentListener() = default;
  virtual void on_document_refresh(const RefreshHint& hint) = 0;
};

}  // namespace teldora
