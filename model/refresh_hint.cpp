/*
 * Gives each refresh kind a text name spelled like its enumerator.
 */
#include "model/refresh_hint.h"

namespace teldora {

// The views point at string literals, so they stay valid for the whole run. The switch has no
// default, which lets a compiler that checks enum switches warn when a new kind has no name here.
std::string_view refresh_kind_name(RefreshKind kind) {
  switch (kind) {
    case RefreshKind::sort_change: return "sort_change";
    case RefreshKind::favorite_add: return "favorite_add";
    case RefreshKind::favorite_remove: return "favorite_remove";
    case RefreshKind::favorite_change: return "favorite_change";
    case RefreshKind::recent_add: return "recent_add";
    case RefreshKind::recent_change: return "recent_change";
    case RefreshKind::contact_change: return "contact_change";
    case RefreshKind::contact_remove: return "contact_remove";
    case RefreshKind::filter_change: return "filter_change";
    case RefreshKind::filtered_remove: return "filtered_remove";
    case RefreshKind::filtered_add: return "filtered_add";
    case RefreshKind::filtered_change: return "filtered_change";
    case RefreshKind::sorted_remove: return "sorted_remove";
    case RefreshKind::sorted_add: return "sorted_add";
    case RefreshKind::sorted_change: return "sorted_change";
    case RefreshKind::load_done: return "load_done";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  return "unknown";
}

}  // namespace teldora
