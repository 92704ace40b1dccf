#pragma once
// Small helpers for the system's wide string, std::u16string: UTF-16 code
// units, compared unit by unit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace teldora {

// Widens narrow text character by character (byte value = code unit), as
// numbers and ASCII words are widened.
std::u16string widen(std::string_view narrow);

// printf "%d" and "%f" (six decimals), widened.
std::u16string format_int(int64_t value);
std::u16string format_double(double value);

// A decimal of 1 to 19 digits, nothing else (no sign, no blank); none for
// anything else, so it never overflows.
std::optional<uint64_t> parse_decimal(std::string_view text);

// Calls fn with each line of text, without its '\n', in order; a last line
// without '\n' is a line too, an empty text has none.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    fn(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

}  // namespace teldora
