/*
 * Converts text between UTF-8, UTF-16 and UTF-32 in two ways. The plain conversions call ICU
 * twice, first to measure and then to fill a string of exactly that size, and give an empty string
 * when ICU fails. The host-name pair decodes by hand, because ICU's substitution would lose the
 * original bytes: valid_sequence tells characters from stray bytes on the way in, and
 * for_each_host_char tells them apart again on the way out.
 */
#include "platform/utf.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace teldora {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

}  // namespace

std::string to_utf8(std::u16string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // Without a destination this call only measures. U_BUFFER_OVERFLOW_ERROR is its normal outcome,
  // so just the other failures end the conversion.
  u_strToUTF8WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), kReplacement,
                     nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string out(size_t(length), '\0');
  // ICU functions do nothing when handed a failing status, so the overflow left by the measuring
  // call has to be cleared first.
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), length, &length, text.data(), int32_t(text.size()),
                     kReplacement, nullptr, &status);
  // The string is filled exactly, with no room for ICU's terminator; that is a warning, which
  // U_SUCCESS accepts.
  return U_SUCCESS(status) ? out : std::string();
}

std::u16string from_utf8(std::string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), kReplacement,
                       nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  // The length counts UTF-16 units: a four-byte sequence needs two of them.
  std::u16string out(size_t(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), length, &length, text.data(), int32_t(text.size()),
                       kReplacement, nullptr, &status);
  return U_SUCCESS(status) ? out : std::u16string();
}

namespace {

// The length of the valid UTF-8 sequence at the start of bytes (shortest
// form, no surrogates, at most U+10FFFF), or 0; *out gets its code point.
size_t valid_sequence(std::string_view bytes, char32_t* out) {
  // Goes through unsigned char because plain char may be signed, and 0xC3 would then compare as a
  // negative number.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // The caller must pass at least one byte.
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    *out = lead;
    return 1;
  }
  size_t length;
  char32_t value;
  char32_t least;
  // The leads 0xC0 and 0xC1 could only begin overlong forms, and those from 0xF5 up only values
  // above U+10FFFF, so they match no branch. least is the smallest value that needs this length.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, value = lead & 0x1F, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, value = lead & 0x07, least = 0x10000;
  else return 0;
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The lead alone does not rule out every bad form: E0 80 80 decodes to 0, below its least of
  // 0x800, and ED A0 80 to the surrogate 0xD800.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *out = value;
  return length;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC takes this branch and gives E2 82 AC.
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

constexpr char16_t kEscapedFirst = 0xDC80;  // the byte 0x80
constexpr char16_t kEscapedLast = 0xDCFF;   // the byte 0xFF

bool is_escaped_byte(char16_t unit) { return unit >= kEscapedFirst && unit <= kEscapedLast; }

// Calls each(code point or escaped unit, is_escaped) for every character.
template <typename F>
void for_each_host_char(std::u16string_view text, F each) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // Pairs must be tested before escaped bytes, since a pair's low half can lie in the same
    // range: U+1F480 is D83D DC80, and DC80 alone would mean the byte 0x80.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      each(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00), false);
      ++i;
    } else if (is_escaped_byte(unit)) {
      each(char32_t(unit - 0xDC00), true);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      each(kReplacement, false);
    } else {
      each(char32_t(unit), false);
    }
  }
}

}  // namespace

std::u16string from_host_bytes(std::string_view bytes) {
  std::u16string out;
  // Enough for any input, as no sequence yields more units than it has bytes.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t c = 0;
    size_t length = valid_sequence(bytes, &c);
    if (length == 0) {
      // Only one byte is escaped before decoding resumes, so a cut-off E2 82 becomes DCE2 DC82. A
      // byte below 0x80 is valid by itself and never gets here, which keeps the result within the
      // escaped range.
      out += char16_t(0xDC00 + static_cast<unsigned char>(bytes[0]));
      bytes.remove_prefix(1);
      continue;
    }
    if (c >= 0x10000) {
      out += char16_t(0xD800 + ((c - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += char16_t(c);
    }
    bytes.remove_prefix(length);
  }
  return out;
}

std::string to_host_bytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_host_char(text, [&](char32_t c, bool escaped) {
    // An escaped byte goes out raw; encoding it as a code point would turn 0xE9 into C3 A9 and
    // name another file.
    if (escaped) out += char(c);
    else append_utf8(out, c);
  });
  return out;
}

std::u16string host_name_for_people(std::u16string_view text) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  std::u16string out;
  for (char16_t unit : text) {
    if (is_escaped_byte(unit)) {
      // 0xDCE9 gives the byte 0xE9, whose two halves pick the digits E and 9.
      const unsigned byte = unsigned(unit - 0xDC00);
      out += u"\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    } else {
      out += unit;
    }
  }
  return out;
}

std::u32string to_utf32(std::u16string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF32WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), kReplacement,
                      nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::u32string out(size_t(length), U'\0');
  status = U_ZERO_ERROR;
  // The cast is needed because ICU's UChar32 is a signed 32-bit integer; both types have the same
  // width.
  u_strToUTF32WithSub(reinterpret_cast<UChar32*>(out.data()), length, &length, text.data(),
                      int32_t(text.size()), kReplacement, nullptr, &status);
  return U_SUCCESS(status) ? out : std::u32string();
}

std::u16string normalize_nfc(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::u16string(text);
  // A read-only alias of the caller's characters, not a copy; false says that they need not be
  // zero-terminated.
  icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  // Text that is already composed skips the normalizing pass. A failed check falls through to it,
  // with the status cleared.
  if (nfc->isNormalized(source, status) && U_SUCCESS(status)) return std::u16string(text);
  status = U_ZERO_ERROR;
  icu::UnicodeString result = nfc->normalize(source, status);
  if (U_FAILURE(status)) return std::u16string(text);
  return std::u16string(result.getBuffer(), result.getBuffer() + result.length());
}

}  // namespace teldora
