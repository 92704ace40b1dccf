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

// The 8-bit character set legacy text (bytes that are not UTF-8) is most
// likely written in, as a name contact_decode_charset knows: what the host's
// charset detector finds, with ISO-8859-1 and ISO-8859-7 read as their
// Windows supersets (cards without a charset come from Windows tools), and,
// when the detector has no single-byte answer (names are short), the set of
// windows-1252, windows-1251 and windows-1253 under which most words read as
// words of one script. Never UTF-8, UTF-16 or UTF-32.
std::string contact_detect_charset(std::string_view bytes);

}  // namespace teldora
