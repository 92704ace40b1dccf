#include "model/sorting.h"

#include <algorithm>

#include "foundation/key_value_file.h"
#include "platform/contact_text.h"

namespace teldora {

void compute_keys(ContactEntry& entry) {
  const Contact& c = entry.contact;
  if (!c.first_name.empty()) {
    entry.first_key = contact_lower(c.first_name);
  } else if (!c.last_name.empty()) {
    entry.first_key = contact_lower(c.last_name);
  } else {
    entry.first_key = contact_lower(c.company);
  }
  entry.last_key = c.last_name.empty() ? entry.first_key : contact_lower(c.last_name);
  entry.company_key = c.company.empty() ? entry.first_key + entry.last_key : contact_lower(c.company);
}

const std::u16string& order_key(int order, const ContactEntry& entry) {
  if (order == 0) return entry.first_key;
  if (order == 1) return entry.last_key;
  return entry.company_key;
}

bool sorts_before(int order, const ContactEntry& a, const ContactEntry& b) {
  const std::u16string* ka[3];
  const std::u16string* kb[3];
  if (order == 0) {
    ka[0] = &a.first_key, ka[1] = &a.last_key, ka[2] = &a.company_key;
    kb[0] = &b.first_key, kb[1] = &b.last_key, kb[2] = &b.company_key;
  } else if (order == 1) {
    ka[0] = &a.last_key, ka[1] = &a.first_key, ka[2] = &a.company_key;
    kb[0] = &b.last_key, kb[1] = &b.first_key, kb[2] = &b.company_key;
  } else {
    ka[0] = &a.company_key, ka[1] = &a.last_key, ka[2] = &a.first_key;
    kb[0] = &b.company_key, kb[1] = &b.last_key, kb[2] = &b.first_key;
  }
  for (int i = 0; i < 3; ++i) {
    int c = ka[i]->compare(*kb[i]);
    if (c != 0) return c < 0;
  }
  return int32_t(a.contact.id) < int32_t(b.contact.id);
}

std::u16string group_letter(int order, const ContactEntry& entry) {
  const std::u16string& key = order_key(order, entry);
  if (key.empty()) return {};
  return contact_upper(std::u16string_view(key).substr(0, 1));
}

std::vector<std::u16string> split_filter_words(std::u16string_view text) {
  std::vector<std::u16string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u'1') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != u'1') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  std::stable_sort(words.begin(), words.end(),
                   [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
  return words;
}

namespace {
// Every code unit once, so that an unmapped character can be returned as a
// view of itself.
const std::u16string& all_units() {
  static const std::u16string units = [] {
    std::u16string text(0x10000, u'\0');
    for (size_t c = 0; c < text.size(); ++c) text[c] = char16_t(c);
    return text;
  }();
  return units;
}
}  // namespace

KeypadMap::KeypadMap() = default;

KeypadMap::KeypadMap(const KeyValueFile& file) {
  for (const auto& [key, value] : file.entries()) {
    if (key.size() != 1) continue;
    char16_t c = key[0];
    if (c < 128) {
      m_ascii[c] = value;
      m_ascii_mapped[c] = true;
    } else {
      m_other.emplace_back(c, value);
    }
  }
  std::sort(m_other.begin(), m_other.end());
}

std::u16string_view KeypadMap::letters(char16_t typed) const {
  if (typed < 128) {
    if (m_ascii_mapped[typed]) return m_ascii[typed];
  } else {
    auto it = std::lower_bound(m_other.begin(), m_other.end(), typed,
                               [](const auto& item, char16_t c) { return item.first < c; });
    if (it != m_other.end() && it->first == typed) return it->second;
  }
  return std::u16string_view(all_units()).substr(typed, 1);
}

std::u16string keypad_keys(const KeyValueFile& map, std::u16string_view text) {
  std::u16string keys;
  for (char16_t c : text) {
    const std::u16string one(1, c);
    if (c == u' ') {
      keys.push_back(u'1');
    } else if (map.contains(one)) {
      keys.push_back(c);
    } else {
      auto holder = std::find_if(map.entries().begin(), map.entries().end(), [c](const auto& item) {
        return item.first.size() == 1 && item.second.find(c) != std::u16string::npos;
      });
      keys.push_back(holder != map.entries().end() ? holder->first[0] : c);
    }
  }
  return keys;
}

bool word_matches(const KeypadMap& map, std::u16string_view word, std::u16string_view name) {
  if (word.empty() || name.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (map.letters(word[i]).find(name[i]) == std::u16string_view::npos) return false;
  }
  return true;
}

bool entry_matches(const KeypadMap& map, const std::vector<std::u16string>& words,
                   const ContactEntry& entry, FilterHighlight* highlight) {
  if (words.empty()) return true;
  const Contact& c = entry.contact;
  bool used_first = false;
  bool used_last = false;
  bool used_company = false;
  FilterHighlight h;
  int marked = 0;
  for (const std::u16string& word : words) {
    const int length = int(word.size());
    if (!used_first && word_matches(map, word, c.first_name)) {
      used_first = true;
      h.first = length;
    } else if (!used_last && word_matches(map, word, c.last_name)) {
      used_last = true;
      h.last = length;
    } else if (!used_company && word_matches(map, word, c.company)) {
      used_company = true;
      h.company = length;
    } else {
      continue;
    }
    ++marked;
  }
  if (words.size() == 1) {
    // One word highlights every part it prefixes.
    const std::u16string& word = words.front();
    const int length = int(word.size());
    if (!used_first && word_matches(map, word, c.first_name)) h.first = length;
    if (!used_last && word_matches(map, word, c.last_name)) h.last = length;
    if (!used_company && word_matches(map, word, c.company)) h.company = length;
  }
  if (highlight) *highlight = h;
  return marked == int(words.size());
}

}  // namespace teldora
