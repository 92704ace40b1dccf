/*
 * Converts between numbers and text; the formatters print into a stack buffer and pass the result
 * to widen.
 */
#include "foundation/text.h"

#include <cinttypes>
#include <cstdio>

namespace teldora {

std::u16string widen(std::string_view narrow) {
  std::u16string out;
  out.reserve(narrow.size());
  // Without the step through unsigned char, a signed char 0xE9 would become 0xFFE9 instead of
  // 0x00E9.
  for (char c : narrow) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::u16string format_int(int64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRId64, value);
  return widen(buf);
}

std::u16string format_double(double value) {
  // The longest "%f" result is a sign, 309 digits, the point and six decimals: 317 characters.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%f", value);
  return widen(buf);
}

std::optional<uint64_t> parse_decimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  return v;
}

}  // namespace teldora
