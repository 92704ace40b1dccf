#pragma once
// How a vCard's properties become a Contact, and how an edited Contact goes
// back into the same card without losing anything else. docs/contacts.md has
// the table.

#include <chrono>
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

// What a write stamps on a card it changes.
struct VCardEdit {
  std::string uid;       // given to a card that has no UID; empty: none
  std::string revision;  // the new REV (vcard_timestamp); empty: REV as it is
};

// The card's text with the edited contact's names and fields written into it:
// properties of unchanged parts keep their bytes, an emptied part loses its
// property (and a grouped one its group's label), a new part is added before
// END:VCARD; everything else (other properties, parameters, groups, order,
// other cards in the file) is kept. When anything changed, REV and a missing
// UID are written as edit says; an unchanged contact gives the text as it is.
std::string update_vcard(const VCardText& card, const Contact& edited, const VCardEdit& edit = {});

// A new vCard 3.0 file for the contact, with that UID and, unless empty, REV.
std::string new_vcard(const Contact& contact, std::string_view uid, std::string_view revision = {});

// A moment as vCard's UTC timestamp, 20260118T084756Z.
std::string vcard_timestamp(std::chrono::system_clock::time_point time);

// The card's inline photo (2.1/3.0 base64, 4.0 data: URI, or bare base64
// data). False when it has none, or only a remote address (never fetched).
bool vcard_photo(const VCardText& card, std::string& image_bytes);
// The card with its photo replaced by the image's bytes (kept byte for byte),
// or with its photos removed when image_bytes is empty.
std::string set_vcard_photo(const VCardText& card, std::string_view image_bytes);

// The display name written to FN: N's prefix, the first name, the middle
// names, the last name and the suffix, joined by blanks (N's comma lists
// too), else the company.
std::u16string vcard_display_name(const Contact& contact, std::u16string_view prefix = {});

}  // namespace teldora
