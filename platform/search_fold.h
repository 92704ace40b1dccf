#pragma once
// Text compared the way a person searching means it: "jose" finds "José",
// "MÜLLER" finds "Müller", "strasse" finds "Straße".

#include <string>
#include <string_view>

namespace teldora {

// The text with accents and other combining marks removed (after canonical
// decomposition) and full case folding applied, so two texts a person reads
// as the same letters fold to the same units. Compatibility forms are
// unified too (the ligature "ﬁ" folds like "fi", a full-width 'Ａ' like 'a').
// Not for display.
std::u16string search_fold(std::u16string_view text);

}  // namespace teldora
