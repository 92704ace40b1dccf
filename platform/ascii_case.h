#pragma once
// Letter case ignored for ASCII letters only, as file formats and protocol
// words need it (vCard names and parameters, the settings file's "dword:",
// the device folder "\Temp"): A-Z equal a-z, every other code unit only
// itself. Texts meant for people use the Unicode case mapping instead
// (platform/contact_text.h).

#include <string_view>

namespace teldora {

template <class Char>
constexpr Char ascii_lower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

template <class Char>
constexpr bool iequals(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

constexpr bool iequals(std::string_view a, std::string_view b) { return iequals<char>(a, b); }
constexpr bool iequals(std::u16string_view a, std::u16string_view b) {
  return iequals<char16_t>(a, b);
}

}  // namespace teldora
