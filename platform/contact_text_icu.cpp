/*
 * Maps letter case, decodes legacy character sets and guesses which set unlabelled bytes are in,
 * using ICU. Guessing asks ICU's detector first; without a usable answer, contact_detect_charset
 * decodes the text word by word in three Windows sets and keeps the one that gives the most
 * believable words. The functions share no state of their own, and each ICU converter or detector
 * is opened and closed within one call.
 */
#include "platform/contact_text.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <memory>
#include <string>

namespace teldora {

namespace {

template <typename Map>
std::u16string map_code_points(std::u16string_view text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    UChar32 c = text[i];
    size_t step = 1;
    // A surrogate pair is mapped as one code point: D801 DC00 is U+10400, whose lower case U+10428
    // goes out as D801 DC28. A lone surrogate is passed to map as it stands.
    if (U16_IS_LEAD(text[i]) && i + 1 < n && U16_IS_TRAIL(text[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(text[i], text[i + 1]);
      step = 2;
    }
    UChar32 m = map(c);
    if (m <= 0xFFFF) {
      out.push_back(char16_t(m));
    } else {
      out.push_back(char16_t(U16_LEAD(m)));
      out.push_back(char16_t(U16_TRAIL(m)));
    }
    i += step;
  }
  return out;
}

// Whether a decoded word reads as a word: letters of one script (digits and
// ASCII marks aside) in lower, upper or title case.
bool plausible_word(std::u16string_view word) {
  UScriptCode script = USCRIPT_COMMON;
  int upper_after_lower = 0;
  bool seen_lower = false;
  for (size_t i = 0; i < word.size(); ++i) {
    UChar32 c = word[i];
    if (c < 0x80 && !u_isalpha(c)) continue;
    if (c == 0xFFFD || c == 0x1A || !u_isalpha(c)) return false;
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode s = uscript_getScript(c, &status);
    if (U_FAILURE(status)) return false;
    // The first letter with a script of its own fixes the word's script, and a later letter of
    // another script refuses the word. ASCII letters count as Latin, so one among Cyrillic letters
    // is enough.
    if (s != USCRIPT_COMMON && s != USCRIPT_INHERITED) {
      if (script != USCRIPT_COMMON && s != script) return false;
      script = s;
    }
    if (u_islower(c)) seen_lower = true;
    // Ivan and IVAN pass, iVan does not: a capital after a small letter is typical of bytes read
    // in the wrong set.
    if (u_isupper(c) && seen_lower) ++upper_after_lower;
  }
  return upper_after_lower == 0;
}

bool word_separator(char c) { return c == ' ' || c == ';' || c == ',' || c == '\n' || c == '\t' || c == '-'; }

// How many of the words with 8-bit bytes read as words in the charset.
int plausible_words(std::string_view bytes, const char* charset) {
  int count = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = i;
    bool eight_bit = false;
    while (end < bytes.size() && !word_separator(bytes[end])) eight_bit |= uint8_t(bytes[end++]) >= 0x80;
    std::u16string word;
    // Pure ASCII words are not counted, since they read alike in all the candidate sets and would
    // tell nothing.
    if (eight_bit && contact_decode_charset(bytes.substr(i, end - i), charset, word) && plausible_word(word)) {
      ++count;
    }
    // Steps over the separator; after the last word this goes past the end, which ends the loop.
    i = end + 1;
  }
  return count;
}

// The detector's answer for 8-bit text, or empty when it has none worth
// taking.
std::string detected_charset(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  // The matches belong to the detector, so the name is copied into a string before the detector is
  // closed on return.
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), ucsdet_close);
  if (U_FAILURE(status)) return {};
  ucsdet_setText(detector.get(), bytes.data(), int32_t(bytes.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  if (U_FAILURE(status) || matches == nullptr) return {};
  for (int32_t i = 0; i < count; ++i) {
    const char* name = ucsdet_getName(matches[i], &status);
    const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status) || name == nullptr) return {};
    // Matches come best first; below this the detector is guessing.
    if (confidence < 20) return {};
    std::string_view n = name;
    // A UTF answer is passed over for the next match, which must still reach the confidence limit:
    // UTF-16BE at 30 followed by ISO-8859-7 at 25 gives windows-1253, but at 15 gives nothing.
    if (n.starts_with("UTF-")) continue;
    if (n == "ISO-8859-1") return "windows-1252";
    if (n == "ISO-8859-7") return "windows-1253";
    return std::string(n);
  }
  return {};
}

}  // namespace

std::u16string contact_lower(std::u16string_view text) {
  return map_code_points(text, [](UChar32 c) { return u_tolower(c); });
}

std::u16string contact_upper(std::u16string_view text) {
  return map_code_points(text, [](UChar32 c) { return u_toupper(c); });
}

bool contact_decode_charset(std::string_view bytes, std::string_view charset, std::u16string& out) {
  std::string name(charset);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status) || converter == nullptr) return false;
  std::u16string text;
  // Every byte makes at most one UTF-16 unit pair.
  text.resize(bytes.size() * 2 + 2);
  status = U_ZERO_ERROR;
  int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()),
                                 int32_t(text.size()), bytes.data(), int32_t(bytes.size()), &status);
  ucnv_close(converter);
  // A result too long for the buffer also counts as a failure here. out is assigned only after
  // this check, so a failed call leaves it as it was.
  if (U_FAILURE(status) || length < 0) return false;
  text.resize(size_t(length));
  out = std::move(text);
  return true;
}

bool contact_is_utf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    uint8_t b = uint8_t(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + size_t(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      uint8_t c = uint8_t(bytes[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point for each number of continuation bytes; anything lower is an overlong
    // form. C0 80 decodes to 0, below 0x80, and is refused, as is ED A0 80, which gives the
    // surrogate D800.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += size_t(extra) + 1;
  }
  return true;
}

std::string contact_detect_charset(std::string_view bytes) {
  std::string found = detected_charset(bytes);
  if (!found.empty()) return found;
  const char* best = "windows-1252";
  int best_count = plausible_words(bytes, best);
  for (const char* candidate : {"windows-1251", "windows-1253"}) {
    const int count = plausible_words(bytes, candidate);
    // Only a strictly higher count wins, so a tie keeps the earlier set. The bytes CA EB FE F7 are
    // no word in windows-1252, where F7 is a division sign, but one word in both windows-1251 and
    // windows-1253: the counts 0, 1 and 1 give windows-1251.
    if (count > best_count) {
      best = candidate;
      best_count = count;
    }
  }
  return best;
}

}  // namespace teldora
