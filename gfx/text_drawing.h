#pragma once
// Measuring text, breaking it into lines, and drawing one line of it.
//
// Text is UTF-16; widths come from the font's glyph advances and kerning.
// Drawing blends the glyphs onto the real background where they lie and
// marks every pixel the text changed with the opacity mark, so text stays
// opaque under the alpha rules while the background between glyphs stays
// as it was (see TextMarkOp). Lines are laid out once and kept
// (gfx/text_run.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/font_rep.h"
#include "gfx/point.h"
#include "gfx/rgba.h"
#include "skin/vocabulary.h"

namespace teldora {

class RenderSurface;

// (width of the text in one line, the font's height). With extents, and a
// text that is not empty, extents gets one entry per code unit: the width
// from the start up to and including that unit (both units of a surrogate
// pair hold the width through the pair). max_width is accepted for the
// callers' sake and changes nothing.
Point measure_text(const FontRef& font, std::u16string_view text, int32_t max_width,
                   std::vector<int32_t>* extents);

struct TextLine {
  int32_t start = 0;
  int32_t length = 0;
  bool operator==(const TextLine&) const = default;
};

// Breaks text into lines no wider than width where it can: breaks fall at
// characters of code 32 or less and at U+200B, a newline always breaks, a
// word longer than a line is cut. extents are measure_text's for the whole
// text; first_line_extra is added to the width of the first line only.
// Lines keep their break characters out: a line ending at a space does not
// include it, the next starts after it.
std::vector<TextLine> break_lines(std::u16string_view text, int32_t width,
                                  const std::vector<int32_t>& extents, int32_t first_line_extra);

// Draws text in one line into the box (position, size) of target in color,
// aligned by halign (justify draws as left) and valign, shortened with "..."
// at its end when ellipsis is set and it does not fit. Only the part of the
// box inside the target's clipping rectangle changes. Nothing for an empty
// text or without a target.
void draw_text(const FontRef& font, RenderSurface& target, Rgba color, std::u16string_view text,
               Point position, Point size, HAlign halign, VAlign valign, bool ellipsis);

}  // namespace teldora
