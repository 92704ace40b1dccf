#pragma once
// Text services the contacts model needs from the host's Unicode library:
// case mapping that is right for every script whatever the user's locale,
// and decoding of the legacy character sets old address books write.

#include <string>
#include <string_view>

namespace teldora {

// Simple (one-to-one) lower- and upper-casing of every code point, as a
// character-buffer case mapping does: the length in code points is kept, and
// Latin, accented Latin, Greek and Cyrillic letters all map.
std::u16string contact_lower(std::u16string_view text);
std::u16string contact_upper(std::u16string_view text);

// Bytes in the named character set (a MIME name such as "ISO-8859-1",
// "SHIFT_JIS", "UTF-8"; letter case ignored) as wide text. False when the
// set is unknown; out is then unchanged. Bytes that the set cannot map
// become U+FFFD.
bool contact_decode_charset(std::string_view bytes, std::string_view charset, std::u16string& out);

// True when bytes are well-formed UTF-8.
bool contact_is_utf8(std::string_view bytes);

}  // namespace teldora
