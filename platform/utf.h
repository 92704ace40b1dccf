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

// Text from outside (cards, files) in composed form (NFC), as shown on screen.
std::u16string normalize_nfc(std::u16string_view text);

}  // namespace teldora
