/*
 * Reduces phone numbers to a short key of digits, by which a call is matched to a contact's phone
 * field however either number is punctuated.
 */
#include "model/recent_call.h"

#include "model/contact.h"

namespace teldora {

std::u16string number_key(std::u16string_view number) {
  std::u16string digits;
  for (char16_t c : number) {
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  }
  // Eleven digits lose their first four: 12345678901 becomes 5678901.
  if (digits.size() > 7) digits.erase(0, digits.size() - 7);
  return digits;
}

const ContactField* matching_phone_field(const Contact& contact, std::u16string_view key) {
  if (key.empty()) return nullptr;
  const ContactField* match = nullptr;
  for (const ContactField& field : contact.fields) {
    if (field.group() == FieldGroup::Phone && number_key(field.value) == key) match = &field;
  }
  return match;
}

}  // namespace teldora
