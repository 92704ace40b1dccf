#pragma once
// The Document's record of one contact: the contact, its favourite flag and
// the three sort keys.

#include <string>

#include "model/contact.h"

namespace teldora {

struct ContactEntry {
  bool favorite = false;
  Contact contact;
  std::u16string first_key;
  std::u16string last_key;
  std::u16string company_key;
};

}  // namespace teldora
