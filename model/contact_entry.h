#pragma once
// The Document's record of one contact: the contact, its favourite flag and
// the three sort keys.

#include <cstdint>
#include <string>

#include "model/contact.h"

namespace teldora {

inline constexpr uint32_t kNoKeypadSlot = 0xFFFFFFFFu;

struct ContactEntry {
  bool favorite = false;
  // Where the Document keeps the entry's names as the keypad sees them
  // (beside the flag: a book holds one entry a contact for the whole run).
  uint32_t keypad_slot = kNoKeypadSlot;
  Contact contact;
  std::u16string first_key;
  std::u16string last_key;
  std::u16string company_key;
};

}  // namespace teldora
