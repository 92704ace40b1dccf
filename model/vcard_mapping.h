#pragma once
// How a vCard's properties become a Contact, and how an edited Contact goes
// back into the same card without losing anything else. docs/contacts.md has
// the table.

#include <string>
#include <string_view>

#include "model/contact.h"
#include "model/vcard.h"

namespace teldora {

struct VCardReading {
  Contact contact;  // id 0
  std::string uid;  // the UID value, trimmed; empty when the card has none
  // The property (index into VCardText::properties) each part came from,
  // -1 when none.
  int n_index = -1;
  int fn_index = -1;
  int org_index = -1;
  int kind_index[kFieldKindCount];
  int photo_index = -1;
  std::u16string name_prefix;  // N's honorific prefix, kept on rewrites

  VCardReading() {
    for (int& i : kind_index) i = -1;
  }
};

// The contact a card describes. Fields come in kind order. A text without a
// card gives an empty contact.
VCardReading read_vcard(const VCardText& card);

// The card's text with the edited contact's names and fields written into it:
// properties of unchanged parts keep their bytes, an emptied part loses its
// property, a new part is added before END:VCARD; everything else (other
// properties, parameters, groups, order, other cards in the file) is kept.
std::string update_vcard(const VCardText& card, const Contact& edited);

// A new vCard 3.0 file for the contact, with that UID.
std::string new_vcard(const Contact& contact, std::string_view uid);

// The card's inline photo (2.1/3.0 base64, 4.0 data: URI, or bare base64
// data). False when it has none, or only a remote address (never fetched).
bool vcard_photo(const VCardText& card, std::string& image_bytes);
// The card with its photo replaced by the image's bytes (kept byte for byte),
// or with its photos removed when image_bytes is empty.
std::string set_vcard_photo(const VCardText& card, std::string_view image_bytes);

// The display name written to FN: the name parts joined by blanks, else the
// company.
std::u16string vcard_display_name(const Contact& contact);

}  // namespace teldora
