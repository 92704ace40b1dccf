#include "foundation/text.h"

#include <cinttypes>
#include <cstdio>

namespace teldora {

std::u16string widen(std::string_view narrow) {
  std::u16string out;
  out.reserve(narrow.size());
  for (char c : narrow) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::u16string format_int(int64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRId64, value);
  return widen(buf);
}

std::u16string format_double(double value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%f", value);
  return widen(buf);
}

}  // namespace teldora
