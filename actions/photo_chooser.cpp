#include "actions/photo_chooser.h"

#include "model/contact_store.h"
#include "model/document.h"

namespace teldora::actions {

// First cut: no chooser yet, so nothing is ever chosen.
std::u16string choose_picture() { return {}; }

PhotoOutcome set_photo(Document& document, uint32_t contact_id) {
  if (!document.find_entry(contact_id)) return PhotoOutcome::gone;
  if (choose_picture().empty()) return PhotoOutcome::cancelled;
  return PhotoOutcome::failed;
}

PhotoOutcome remove_photo(Document& document, uint32_t contact_id) {
  if (!document.find_entry(contact_id)) return PhotoOutcome::gone;
  return document.store().remove_photo(contact_id) ? PhotoOutcome::stored : PhotoOutcome::failed;
}

}  // namespace teldora::actions
