#pragma once
// Small helpers for the system's wide string, std::u16string: UTF-16 code
// units, compared unit by unit.

#include <cstdint>
#include <string>
#include <string_view>

namespace teldora {

// Widens narrow text character by character (byte value = code unit), as
// numbers and ASCII words are widened.
std::u16string widen(std::string_view narrow);

// printf "%d" and "%f" (six decimals), widened.
std::u16string format_int(int64_t value);
std::u16string format_double(double value);

}  // namespace teldora
