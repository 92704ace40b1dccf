#include "platform/fs.h"

#include "platform/contact_text.h"

namespace teldora::fs {

// The same simple mapping as the contacts' texts: one implementation.
std::u16string lower_case(std::u16string_view text) { return contact_lower(text); }

}  // namespace teldora::fs
