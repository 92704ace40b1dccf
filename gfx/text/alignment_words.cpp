/*
 * Delegates to the vocabulary's parsers; a text they reject counts as centred, 1.
 */
#include "gfx/text/alignment_words.h"

#include "skin/vocabulary.h"

namespace teldora {

int halign_from_word(std::u16string_view text) { return parse_halign(text).value_or(1); }

int valign_from_word(std::u16string_view text) { return parse_valign(text).value_or(1); }

}  // namespace teldora
