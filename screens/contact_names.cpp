/*
 * Joins first and last name with one space, so "Ann" and "Lee" give "Ann Lee" and a lone "Lee"
 * stays unpadded.
 */
#include "screens/contact_names.h"

#include "model/contact.h"

namespace teldora {

std::u16string display_name(const Contact& contact) {
  std::u16string name = contact.first_name;
  if (!contact.last_name.empty()) {
    if (!name.empty()) name += u' ';
    name += contact.last_name;
  }
  if (name.empty()) name = contact.company;
  if (name.empty()) name = u"(no name)";
  return name;
}

}  // namespace teldora
