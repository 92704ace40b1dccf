#pragma once
// The "halign" and "valign" words as numbers, for the text elements. Kept
// apart from skin/vocabulary.h because that header and gfx/text_drawing.h
// both declare the alignment enums, so no file may include both.

#include <string_view>

namespace teldora {

// 0 LEFT, 1 CENTER, 2 RIGHT, 3 JUSTIFY; 1 for any other text.
int halign_from_word(std::u16string_view text);
// 0 TOP, 1 VCENTER, 2 BOTTOM; 1 for any other text.
int valign_from_word(std::u16string_view text);

}  // namespace teldora
