/*
 * Folds text for searching with ICU by decomposing it, dropping marks and folding case, then
 * decomposing and dropping marks again: "É" becomes E and U+0301, then "E", then "e".
 */
#include "platform/search_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace teldora {

std::u16string search_fold(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) return std::u16string(text);
  // The false says the text is not NUL-terminated; ICU reads it in place without copying.
  icu::UnicodeString decomposed =
      nfkd->normalize(icu::UnicodeString(false, text.data(), int32_t(text.size())), status);
  if (U_FAILURE(status)) return std::u16string(text);
  icu::UnicodeString bare;
  for (int32_t i = 0; i < decomposed.length();) {
    // Steps by whole code points, so a surrogate pair is judged and kept as one.
    const UChar32 c = decomposed.char32At(i);
    i += U16_LENGTH(c);
    if (u_charType(c) == U_NON_SPACING_MARK || u_charType(c) == U_ENCLOSING_MARK) continue;
    bare.append(c);
  }
  bare.foldCase(U_FOLD_CASE_DEFAULT);
  // Folding can bring back a decomposable form (U+0130 folds to "i" and a
  // combining dot): decompose and strip once more.
  icu::UnicodeString again = nfkd->normalize(bare, status);
  // Falls back to the folded text, which is already stripped once.
  if (U_FAILURE(status)) again = bare;
  std::u16string out;
  out.reserve(size_t(again.length()));
  for (int32_t i = 0; i < again.length();) {
    const UChar32 c = again.char32At(i);
    const int32_t n = U16_LENGTH(c);
    if (u_charType(c) != U_NON_SPACING_MARK && u_charType(c) != U_ENCLOSING_MARK) {
      out.append(reinterpret_cast<const char16_t*>(again.getBuffer()) + i, size_t(n));
    }
    i += n;
  }
  return out;
}

}  // namespace teldora
