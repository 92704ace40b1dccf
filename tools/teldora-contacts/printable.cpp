/*
 * Turns UTF-16 text into UTF-8 that stays on one line, working by code point rather than by unit.
 * Surrogates are resolved first, then the result is escaped or copied. Byte strings are widened to
 * UTF-16 and take the same path. Records rely on this: a tab inside a field comes out as \x09, so
 * a raw tab is always a separator.
 */
#include "printable.h"

#include <cstdio>

#include "platform/utf.h"

namespace teldora {

namespace {

bool is_format_control(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

void append_hex(std::string& out, const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

}  // namespace

std::string printable(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    char32_t c = unit;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low half is skipped, or one in
    // DC80..DCFF would be escaped again as a host byte.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      // A byte of a host name that is not UTF-8.
      append_hex(out, "\\x%02X", unsigned(unit - 0xDC00));
      continue;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_hex(out, "\\u{%X}", unsigned(unit));
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      append_hex(out, "\\x%02X", unsigned(c));
    } else if ((c >= 0x80 && c <= 0x9F) || is_format_control(c)) {
      append_hex(out, "\\u{%X}", unsigned(c));
    } else if (c == u'\\') {
      // Doubled so that a literal \x1B in the input differs from an escaped control.
      out += "\\\\";
    } else {
      // After a pair, i already stands on the low half, so the slice starts one unit back.
      out += to_utf8(text.substr(i + 1 - (c >= 0x10000 ? 2 : 1), c >= 0x10000 ? 2 : 1));
    }
  }
  return out;
}

std::string printable_bytes(std::string_view bytes) { return printable(from_host_bytes(bytes)); }

void print_record(std::initializer_list<std::u16string_view> fields) {
  std::string line;
  bool first = true;
  for (std::u16string_view field : fields) {
    if (!first) line += '\t';
    first = false;
    line += printable(field);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace teldora
