#pragma once
// The texts a screen shows, for the script driver's "texts" command: one
// line per visible text, in drawing order, as
//
//   ID <TAB> X Y W H <TAB> TEXT
//
// ID is the element's id (empty when it has none), X Y W H its rectangle in
// screen pixels. A rich text is one line whose runs in another look are
// marked [MARK:text]: "h" for the list's highlight (the matched prefix), "s"
// for its secondary name part, the style's own name for any other named
// look, the id of a text element that flows inside the rich text (or "*"
// without one), and "*" for a run in another font or colour that has no
// name. Inside ID, MARK and TEXT a backslash, '[' and ']' are written
// \\, \[ and \], a tab \t, a line feed \n and a carriage return \r.
//
// Hidden elements (and everything inside them), elements whose rectangle
// lies wholly outside the screen or outside what clips them (a clip, a
// list, a rich text), the children of a text element (built, never drawn)
// and empty texts are not listed. The items a list shows are listed at the
// place the list draws them.

#include <cstdint>
#include <span>
#include <string>

#include "gfx/point.h"

namespace teldora {

class Element;

// The lines of the screens, drawn in the order given (the dimmed screen
// below an overlay first), on a screen of size screen.
std::u16string list_texts(std::span<const Element* const> screens, Point screen);

// text with the escapes above.
std::u16string escape_listed_text(std::u16string_view text);

}  // namespace teldora
