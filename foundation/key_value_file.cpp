/*
 * Turns key=value text into a sorted map and answers lookups from it. load takes its text from a
 * file and parse takes it from the caller; both go through parse_text, which builds a separate map
 * that then replaces the old entries whole, so nothing of an earlier table survives. decode stands
 * apart, for bytes already in memory, and load does not call it.
 */
#include "foundation/key_value_file.h"

#include "foundation/file.h"

namespace teldora {

namespace {

bool is_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}
bool is_line_end(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

bool KeyValueFile::load(const std::u16string& path) {
  File file;
  if (!file.open(path, File::Read)) return false;
  // A short read gives empty text, so the table ends up empty while load still returns true.
  std::u16string text = read_text(file);
  m_entries = parse_text(text);
  m_path = path;
  return true;
}

void KeyValueFile::parse(std::u16string_view text) { m_entries = parse_text(text); }

KeyValueFile::Map KeyValueFile::parse_text(std::u16string_view text) {
  Map entries;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Leading white space, blank lines included (line ends are white space).
    while (i < n && is_space(text[i])) ++i;
    if (i >= n) break;
    size_t key_start = i;
    while (i < n && !is_space(text[i]) && text[i] != u'=') ++i;
    std::u16string key(text.substr(key_start, i - key_start));
    if (i < n && text[i] == u'=') {
      ++i;
    } else {
      // A blank stands for the '='; the value starts at the next character
      // on the same line, whatever it is.
      while (i < n && is_space(text[i]) && !is_line_end(text[i])) ++i;
    }
    size_t value_start = i;
    while (i < n && !is_line_end(text[i])) ++i;
    // A line such as "=x" has an empty key. Its value is scanned all the same, so that the next
    // round begins at the line end and not at the "x".
    if (!key.empty()) {
      entries.insert_or_assign(std::move(key), std::u16string(text.substr(value_start, i - value_start)));
    }
  }
  return entries;
}

std::u16string KeyValueFile::decode(std::string_view bytes) {
  std::u16string text;
  // A marked file of odd size fails this test and is read byte by byte, its mark included. The
  // casts matter where char is signed: there the byte 0xFF would compare as -1.
  if (bytes.size() >= 2 && bytes.size() % 2 == 0 && uint8_t(bytes[0]) == 0xFF &&
      uint8_t(bytes[1]) == 0xFE) {
    text.reserve(bytes.size() / 2 - 1);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(char16_t(uint8_t(bytes[i]) | (uint16_t(uint8_t(bytes[i + 1])) << 8)));
    }
    return text;
  }
  text.reserve(bytes.size());
  for (char c : bytes) text.push_back(char16_t(uint8_t(c)));
  return text;
}

std::u16string KeyValueFile::value(std::u16string_view key) const {
  auto it = m_entries.find(key);
  return it != m_entries.end() ? it->second : std::u16string(key);
}

std::u16string KeyValueFile::value_or(std::u16string_view key, std::u16string_view fallback) const {
  auto it = m_entries.find(key);
  return it != m_entries.end() ? it->second : std::u16string(fallback);
}

bool KeyValueFile::contains(std::u16string_view key) const {
  return m_entries.find(key) != m_entries.end();
}

int32_t KeyValueFile::int_value(std::u16string_view key) const {
  auto it = m_entries.find(key);
  return it != m_entries.end() ? parse_int(it->second) : 0;
}

int32_t KeyValueFile::parse_int(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Unsigned, so that overflow wraps instead of being undefined. "-12x" stops at the x with 12,
  // and 0u - 12 = 4294967284 converts to -12.
  uint32_t value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10u + uint32_t(text[i] - u'0');
    ++i;
  }
  return int32_t(negative ? 0u - value : value);
}

}  // namespace teldora
