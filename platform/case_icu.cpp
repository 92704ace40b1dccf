#include "platform/fs.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace teldora::fs {

std::u16string lower_case(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    UChar32 cp = text[i];
    size_t next = i + 1;
    if (U16_IS_LEAD(text[i]) && next < text.size() && U16_IS_TRAIL(text[next])) {
      cp = U16_GET_SUPPLEMENTARY(text[i], text[next]);
      ++next;
    }
    // An unpaired surrogate maps to itself: u_tolower leaves it unchanged.
    UChar32 lower = u_tolower(cp);
    if (lower > 0xFFFF) {
      out += static_cast<char16_t>(U16_LEAD(lower));
      out += static_cast<char16_t>(U16_TRAIL(lower));
    } else {
      out += static_cast<char16_t>(lower);
    }
    i = next;
  }
  return out;
}

}  // namespace teldora::fs
