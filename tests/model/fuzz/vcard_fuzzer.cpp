// The vCard reader and writer on arbitrary bytes: reading, mapping, an
// update of every modelled part, and the photo paths must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/vcard.h"
#include "model/vcard_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace teldora;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  VCardText card = parse_vcard(bytes);
  VCardReading reading = read_vcard(card);
  std::string photo;
  vcard_photo(card, photo);

  Contact edited = reading.contact;
  edited.first_name += u"x";
  edited.company.clear();
  for (int kind = to_int(FieldKind::Mobile); kind <= to_int(FieldKind::PagerNumber); ++kind) {
    if (kind % 3 == 0) {
      edited.set_value(FieldKind(kind), u"");
    } else {
      edited.set_value(FieldKind(kind), u"v;,\\\n\u00e9");
    }
  }
  std::string updated = update_vcard(card, edited, VCardEdit{"fuzz-uid", "20000101T000000Z"});
  VCardText again = parse_vcard(updated);
  read_vcard(again);
  set_vcard_photo(again, "\xFF\xD8\xFF");
  set_vcard_photo(again, "");
  return 0;
}
