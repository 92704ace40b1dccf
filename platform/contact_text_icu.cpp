#include "platform/contact_text.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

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
    if (i + size_t(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      uint8_t c = uint8_t(bytes[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += size_t(extra) + 1;
  }
  return true;
}

}  // namespace teldora
