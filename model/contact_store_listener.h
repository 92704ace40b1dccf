#pragma once
// How the contact store reports the folder's changes (the Document listens).

#include <cstdint>

#include "model/contact.h"

namespace teldora {

class ContactStoreListener {
 public:
  // The new contact, already read; the listener takes its content over.
  virtual void on_contact_added(Contact contact) = 0;
  virtual void on_load_progress(int index, int count) = 0;
  virtual void on_contact_changed(uint32_t id) = 0;
  virtual void on_contact_removed(uint32_t id) = 0;
  // The book's favorites.dat changed on disk (by any program).
  virtual void on_favorites_changed() {}
  virtual ~ContactStoreListener() = default;
};

}  // namespace teldora
