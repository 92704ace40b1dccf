/*
 * Parses a font description written as size, bold, italic and underline numbers followed by the
 * face name, as in "12 1 0 0 Some Face". One position runs through the text, each read_int call
 * going on where the last one stopped.
 */
#include "gfx/font_description.h"

#include <limits>

namespace teldora {

namespace {

bool is_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

void skip_space(std::u16string_view text, size_t& at) {
  while (at < text.size() && is_space(text[at])) ++at;
}

// Characters after the digits are not checked: "10px" reads as 10. Values
// beyond the range of int32 saturate.
bool read_int(std::u16string_view text, size_t& at, int32_t& out) {
  skip_space(text, at);
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  const size_t digits = at;
  int64_t value = 0;
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
    // Once value is past the int32 range, further digits are consumed but not added, so value
    // cannot overflow 64 bits and is still large enough to saturate below.
    if (value <= std::numeric_limits<int32_t>::max()) value = value * 10 + (text[at] - u'0');
    ++at;
  }
  if (at == digits) return false;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
  out = int32_t(value);
  return true;
}

}  // namespace

// Fields are written as they are read, so after a false return the size and some flags may have
// changed already, while the face has not.
bool parse_font_description(FontDescription& font_description, std::u16string_view text) {
  size_t at = 0;
  if (!read_int(text, at, font_description.size)) return false;
  bool* flags[3] = {&font_description.bold, &font_description.italic, &font_description.underline};
  for (bool* flag : flags) {
    int32_t value = 0;
    if (!read_int(text, at, value)) return false;
    *flag = value != 0;
  }
  skip_space(text, at);
  // The face is all the remaining text, inner and trailing spaces included, and is empty when
  // nothing follows the flags.
  font_description.face = std::u16string(text.substr(at));
  return true;
}

}  // namespace teldora
