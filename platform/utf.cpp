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
  u_strToUTF8WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), kReplacement,
                     nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string out(size_t(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), length, &length, text.data(), int32_t(text.size()),
                     kReplacement, nullptr, &status);
  return U_SUCCESS(status) ? out : std::string();
}

std::u16string from_utf8(std::string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), kReplacement,
                       nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::u16string out(size_t(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), length, &length, text.data(), int32_t(text.size()),
                       kReplacement, nullptr, &status);
  return U_SUCCESS(status) ? out : std::u16string();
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
  u_strToUTF32WithSub(reinterpret_cast<UChar32*>(out.data()), length, &length, text.data(),
                      int32_t(text.size()), kReplacement, nullptr, &status);
  return U_SUCCESS(status) ? out : std::u32string();
}

std::u16string normalize_nfc(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::u16string(text);
  icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  if (nfc->isNormalized(source, status) && U_SUCCESS(status)) return std::u16string(text);
  status = U_ZERO_ERROR;
  icu::UnicodeString result = nfc->normalize(source, status);
  if (U_FAILURE(status)) return std::u16string(text);
  return std::u16string(result.getBuffer(), result.getBuffer() + result.length());
}

}  // namespace teldora
