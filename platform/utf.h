#pragma once
// Conversions between the system's wide strings (UTF-16 code units) and the
// encodings the host speaks. Only platform code and tools call these; the
// engine above platform/ works on std::u16string throughout.

#include <string>
#include <string_view>

namespace teldora {

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::u16string_view text);

// UTF-8 to UTF-16. Malformed sequences (overlong forms, stray continuation
// bytes, surrogates, values above U+10FFFF) each become one U+FFFD.
std::u16string from_utf8(std::string_view text);

// UTF-16 to UTF-32 code points, for the font rasterizer. Unpaired surrogates
// become U+FFFD.
std::u32string to_utf32(std::u16string_view text);

// File names and paths as the host keeps them: bytes, mostly but not always
// UTF-8. from_host_bytes decodes valid UTF-8 and turns each byte that is not
// part of it into the lone surrogate U+DC00 + byte (U+DC80..U+DCFF), which
// valid UTF-8 never yields; to_host_bytes turns those back into their bytes.
// So a name read from disk names the same file when it is handed back, byte
// for byte. Other unpaired surrogates (never in names from disk) become
// U+FFFD.
std::u16string from_host_bytes(std::string_view bytes);
std::string to_host_bytes(std::u16string_view text);

// A host name for people (a log line, a message): the bytes that are not
// UTF-8 written as \xNN.
std::u16string host_name_for_people(std::u16string_view text);

// Text from outside (cards, files) in composed form (NFC), as shown on screen.
std::u16string normalize_nfc(std::u16string_view text);

}  // namespace teldora
