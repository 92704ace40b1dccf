#include "actions/hand_off_uri.h"

#include "platform/utf.h"

namespace teldora::actions {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_ascii_alnum(char16_t c) {
  return is_digit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
// C0 and C1 controls, DEL, and the line and paragraph separators.
bool is_control(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

bool starts_with_ascii_nocase(std::u16string_view text, std::u16string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] - u'A' + u'a') : text[i];
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

std::u16string_view trimmed(std::u16string_view v) {
  while (!v.empty() && v.front() == u' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == u' ') v.remove_suffix(1);
  return v;
}

// Whether every surrogate is half of a pair.
bool well_formed(std::u16string_view v) {
  for (size_t i = 0; i < v.size(); ++i) {
    const char16_t c = v[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= v.size() || v[i + 1] < 0xDC00 || v[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// The UTF-8 of text with every byte outside keep (and every non-ASCII
// byte) written %XX.
std::u16string percent_encoded(std::u16string_view text, std::string_view keep) {
  std::u16string out;
  for (unsigned char byte : to_utf8(text)) {
    const bool plain = byte < 0x80 && (is_ascii_alnum(char16_t(byte)) || keep.find(char(byte)) != keep.npos);
    if (plain) {
      out.push_back(char16_t(byte));
    } else {
      out.push_back(u'%');
      out.push_back(char16_t(kHex[byte >> 4]));
      out.push_back(char16_t(kHex[byte & 15]));
    }
  }
  return out;
}

// The local part: RFC 5322 atext and dots, minus what a mailto: address
// reads as its query ('?', '&'), plus characters of other scripts.
bool local_part_ok(std::u16string_view local) {
  if (local.empty() || local.size() > 64 || local.front() == u'.' || local.back() == u'.') return false;
  char16_t previous = 0;
  for (char16_t c : local) {
    if (c == u'.' && previous == u'.') return false;
    previous = c;
    if (c >= 0x80) continue;  // controls were refused before
    if (is_ascii_alnum(c) || std::u16string_view(u"!#$%'*+-/=^_`{|}~.").find(c) != std::u16string_view::npos)
      continue;
    return false;
  }
  return true;
}

// Dot-separated labels of letters, digits and '-' (not at a label's ends),
// or of characters of other scripts.
bool domain_ok(std::u16string_view domain) {
  if (domain.empty() || domain.size() > 253) return false;
  size_t start = 0;
  for (;;) {
    const size_t dot = domain.find(u'.', start);
    const std::u16string_view label = domain.substr(start, dot == domain.npos ? domain.npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') return false;
    for (char16_t c : label)
      if (!(c >= 0x80 || is_ascii_alnum(c) || c == u'-')) return false;
    if (dot == domain.npos) return true;
    start = dot + 1;
  }
}

std::optional<std::u16string> number_uri(std::u16string_view prefix, std::u16string_view value) {
  const std::optional<std::u16string> number = phone_number(value);
  if (!number) return std::nullopt;
  // RFC 3966 keeps digits, the visual separators "-.()", '*' and a leading
  // '+'; a blank, '/' and '#' (a URI's fragment mark) are escaped.
  return std::u16string(prefix) + percent_encoded(*number, "-.()*+");
}

}  // namespace

std::optional<std::u16string> phone_number(std::u16string_view value) {
  const std::u16string_view number = trimmed(value);
  if (number.empty() || number.size() > kMostNumberUnits) return std::nullopt;
  bool digit = false;
  for (size_t i = 0; i < number.size(); ++i) {
    const char16_t c = number[i];
    if (is_digit(c)) {
      digit = true;
    } else if (c == u'+') {
      if (i != 0) return std::nullopt;
    } else if (std::u16string_view(u" -.()/*#").find(c) == std::u16string_view::npos) {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return std::u16string(number);
}

std::optional<std::u16string> tel_uri(std::u16string_view number) { return number_uri(u"tel:", number); }

std::optional<std::u16string> sms_uri(std::u16string_view number) { return number_uri(u"sms:", number); }

std::optional<std::u16string> mailto_uri(std::u16string_view value) {
  std::u16string_view address = trimmed(value);
  if (starts_with_ascii_nocase(address, u"mailto:")) address = trimmed(address.substr(7));
  if (address.empty() || address.size() > 254 || !well_formed(address)) return std::nullopt;
  for (char16_t c : address)
    if (is_control(c)) return std::nullopt;
  const size_t at = address.find(u'@');
  if (at == std::u16string_view::npos || address.find(u'@', at + 1) != std::u16string_view::npos)
    return std::nullopt;
  const std::u16string_view local = address.substr(0, at), domain = address.substr(at + 1);
  if (!local_part_ok(local) || !domain_ok(domain)) return std::nullopt;
  // RFC 6068: unreserved characters and these delimiters stay; '%', '/',
  // '#', '=' and the others go %XX.
  return u"mailto:" + percent_encoded(local, "-._~!$'*+") + u"@" + percent_encoded(domain, "-.");
}

std::optional<std::u16string> web_address(std::u16string_view value) {
  const std::u16string_view address = trimmed(value);
  if (address.empty() || !well_formed(address)) return std::nullopt;
  std::u16string out;
  for (char16_t c : address) {
    if (is_control(c)) return std::nullopt;
    if (c == u' ') {
      out += u"%20";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace teldora::actions
