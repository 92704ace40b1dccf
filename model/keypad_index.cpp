/*
 * Turns names into small records of character classes and tests typed words against them by table
 * lookup. KeypadClasses numbers the keys of a KeypadMap, gathers the keys that each UTF-16 unit
 * lies under and gives every distinct set of keys a class number. record() stores those numbers
 * for a contact, and KeypadFilter expands each word into tables indexed by them. Records and
 * filter must come from the same KeypadClasses, because the numbers have no meaning outside it.
 * The filter keeps references to the classes and the map, so both must outlive it.
 */
#include "model/keypad_index.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "model/contact_entry.h"
#include "model/sorting.h"

namespace teldora {

namespace {

// A set of keys is a uint64_t with bit k for key k, so a key numbered 64 would have no bit.
constexpr size_t kMaxKeys = 64;
constexpr size_t kMaxLength = 255;
// The keypad types these whether or not keyboard.txt names them.
constexpr std::u16string_view kKeypadCharacters = u"0123456789#*+";

}  // namespace

KeypadClasses::KeypadClasses(const KeypadMap& map) {
  m_ascii_key.fill(-1);
  std::vector<char16_t> keys = map.keys();
  for (char16_t c : kKeypadCharacters) {
    // Added only when the map lacks it, so that no character gets two key numbers.
    if (std::find(keys.begin(), keys.end(), c) == keys.end()) keys.push_back(c);
  }
  if (keys.size() > kMaxKeys) keys.resize(kMaxKeys);

  std::unordered_map<char16_t, uint64_t> keys_of_unit;
  for (size_t k = 0; k < keys.size(); ++k) {
    const char16_t key = keys[k];
    if (key < 128) {
      m_ascii_key[key] = int8_t(k);
    } else {
      m_other_keys.emplace_back(key, int(k));
    }
    // For a key without a line letters() gives the key itself, so a digit missing from the map
    // still finds that digit in names.
    for (char16_t unit : map.letters(key)) keys_of_unit[unit] |= uint64_t(1) << k;
  }
  // key_of finds these by binary search, which needs them in order.
  std::sort(m_other_keys.begin(), m_other_keys.end());

  // Class 0 is the characters under no key.
  std::map<uint64_t, uint8_t> class_of_keys{{0, 0}};
  m_class_of.assign(0x10000, 0);
  for (const auto& [unit, unit_keys] : keys_of_unit) {
    // The size is read before the insertion, so the first new set gets 1 and the next 2. The
    // number of a 257th class would wrap to 0; the check below returns before it is stored.
    auto [it, added] = class_of_keys.emplace(unit_keys, uint8_t(class_of_keys.size()));
    if (added && class_of_keys.size() > m_class_keys.size()) {
      m_usable = false;
      m_class_of.clear();
      return;
    }
    m_class_of[unit] = it->second;
    m_class_keys[it->second] = unit_keys;
  }
}

KeypadRecord KeypadClasses::record(const Contact& contact) const {
  KeypadRecord record;
  if (!m_usable) return record;
  const std::u16string* parts[KeypadRecord::kParts] = {&contact.first_name, &contact.last_name, &contact.company};
  for (size_t p = 0; p < KeypadRecord::kParts; ++p) {
    const std::u16string& text = *parts[p];
    // The cap loses nothing: a word over 255 characters makes the filter unusable, and a name of
    // 300 counts as long enough for any shorter word.
    record.length[p] = uint8_t(std::min(text.size(), kMaxLength));
    const size_t n = std::min(text.size(), KeypadRecord::kPrefix);
    for (size_t i = 0; i < n; ++i) record.classes[p][i] = m_class_of[text[i]];
  }
  return record;
}

int KeypadClasses::key_of(char16_t typed) const {
  if (typed < 128) return m_ascii_key[typed];
  auto it = std::lower_bound(m_other_keys.begin(), m_other_keys.end(), typed,
                             [](const auto& item, char16_t c) { return item.first < c; });
  return it != m_other_keys.end() && it->first == typed ? it->second : -1;
}

bool KeypadClasses::keys_disjoint(std::u16string_view text) const {
  if (!m_usable) return false;
  uint64_t typed = 0;
  for (char16_t c : text) {
    if (c == u'1') continue;
    const int key = key_of(c);
    if (key < 0) return false;
    typed |= uint64_t(1) << key;
  }
  // Two typed keys share a character exactly when some class holds both.
  for (uint64_t keys : m_class_keys) {
    const uint64_t shared = keys & typed;
    // Clearing the lowest set bit leaves something only when two or more keys are set: 6 & 5 is 4,
    // but 4 & 3 is 0.
    if (shared & (shared - 1)) return false;
  }
  return true;
}

KeypadFilter::KeypadFilter(const KeypadClasses& classes, const KeypadMap& map,
                           const std::vector<std::u16string>& words)
    : m_classes(classes), m_map(map), m_usable(classes.usable()) {
  for (const std::u16string& text : words) {
    Word word;
    // A view, not a copy: the strings passed in must outlive the filter, since part_matches reads
    // them for long words.
    word.text = text;
    if (text.empty() || text.size() > kMaxLength) {
      m_usable = false;
      continue;
    }
    word.length = uint8_t(text.size());
    word.longer_than_record = text.size() > KeypadRecord::kPrefix;
    word.classified = uint8_t(std::min(text.size(), KeypadRecord::kPrefix));
    // An index stays right when m_tables grows and moves its elements; a pointer would not.
    word.tables = m_tables.size();
    for (size_t i = 0; i < word.classified; ++i) {
      const int key = classes.key_of(text[i]);
      if (key < 0) m_usable = false;
      ClassTable& table = m_tables.emplace_back();
      for (size_t c = 0; c < table.size(); ++c) table[c] = key >= 0 && classes.holds(uint8_t(c), key);
    }
    m_words.push_back(word);
  }
}

bool KeypadFilter::part_matches(const Word& word, const KeypadRecord& record, size_t part,
                                const ContactEntry& entry) const {
  if (record.length[part] < word.length) return false;
  const ClassTable* tables = m_tables.data() + word.tables;
  const uint8_t* classes = record.classes[part];
  for (size_t i = 0; i < word.classified; ++i) {
    if (!tables[i][classes[i]]) return false;
  }
  if (!word.longer_than_record) return true;
  const Contact& c = entry.contact;
  const std::u16string& name = part == 0 ? c.first_name : part == 1 ? c.last_name : c.company;
  // The record has settled the first nine characters; for a word of twelve the last three can only
  // be read from the name.
  return word_matches(m_map, word.text, name);
}

bool KeypadFilter::matches(const KeypadRecord& record, const ContactEntry& entry) const {
  if (m_words.empty()) return true;
  if (m_words.size() == 1) {
    const Word& word = m_words.front();
    if (word.length == 1) {
      // A part's first class tells it all: an empty part has class 0,
      // which is under no key.
      const ClassTable& table = m_tables[word.tables];
      return (table[record.classes[0][0]] | table[record.classes[1][0]] | table[record.classes[2][0]]) != 0;
    }
    return part_matches(word, record, 0, entry) || part_matches(word, record, 1, entry) ||
           part_matches(word, record, 2, entry);
  }
  // Each word needs a part of its own, so a fourth word can never be placed.
  if (m_words.size() > KeypadRecord::kParts) return false;
  // The same greedy walk as entry_matches: each word takes the first part,
  // in the order first name, last name, company, that it matches and no
  // earlier word took.
  bool used[KeypadRecord::kParts] = {};
  for (const Word& word : m_words) {
    size_t p = 0;
    while (p < KeypadRecord::kParts && (used[p] || !part_matches(word, record, p, entry))) ++p;
    if (p == KeypadRecord::kParts) return false;
    used[p] = true;
  }
  return true;
}

bool filter_narrows(const KeypadClasses& classes, std::u16string_view before, std::u16string_view after) {
  if (after.size() < before.size() || after.substr(0, before.size()) != before) return false;
  const std::vector<std::u16string> words_before = split_filter_words(before);
  if (words_before.empty()) return true;
  // Going from "2" to "23" only lengthens the one word; going from "2" to "213" makes two words
  // and needs the check below.
  if (words_before.size() == 1 && split_filter_words(after).size() == 1) return true;
  return classes.keys_disjoint(after);
}

}  // namespace teldora
