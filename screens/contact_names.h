#pragma once
// How a contact is named in log lines and short texts: first and last name,
// else the company, else a placeholder.

#include <string>

namespace teldora {

struct Contact;

std::u16string display_name(const Contact& contact);

}  // namespace teldora
