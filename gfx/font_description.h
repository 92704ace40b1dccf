#pragma once
// The parameters of one font, as a skin describes it.

#include <cstdint>
#include <string>
#include <string_view>

namespace teldora {

struct FontDescription {
  int32_t size = 12;  // points at 96 dpi
  int32_t scale = 1;  // multiplies the size (the skin's scale factor)
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::u16string face = u"Tahoma";

  bool operator==(const FontDescription&) const = default;
};

// Reads a skin font description over font_description, whose fields are the defaults:
// four integers (size, bold, italic, underline; each white space, an
// optional sign, at least one digit), then, after white space, the rest of
// the text as the face name (which may be empty and may hold spaces). False
// when an integer is missing; the fields not reached keep their defaults.
bool parse_font_description(FontDescription& font_description, std::u16string_view text);

}  // namespace teldora
