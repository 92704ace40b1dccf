#pragma once
// The keypad's view of the names, for a type-to-find filter that keeps up
// with typing over a big address book.
//
// Every character of a name belongs to a class: the set of typed keys
// whose letters (keyboard.txt) hold it. A contact's KeypadRecord keeps the
// classes of the first characters of its three name parts in 32 bytes, made
// once when the contact is added or re-read; the filter then tests typed
// words against those bytes instead of searching the keys' letters in the
// names. The answer is exactly entry_matches' (sorting.h); what the record
// cannot tell (a word longer than the record holds) is checked on the names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace teldora {

class KeypadMap;
struct Contact;
struct ContactEntry;

struct KeypadRecord {
  static constexpr size_t kParts = 3;    // first name, last name, company
  static constexpr size_t kPrefix = 9;  // characters classified per part
  uint8_t length[kParts] = {};           // each part's length, at most 255
  uint8_t classes[kParts][kPrefix] = {};
};

// The classes of one keypad map. Keys are the map's one-character keys and
// the keypad's own characters (digits, '#', '*', '+'), the first 64 of them.
class KeypadClasses {
 public:
  explicit KeypadClasses(const KeypadMap& map);

  // False when the map makes more classes than a byte can name; then no
  // record means anything and the filter reads the names.
  bool usable() const { return m_usable; }
  // The record of the contact's raw names.
  KeypadRecord record(const Contact& contact) const;
  // The key number of a typed character, or -1 when it has none.
  int key_of(char16_t typed) const;
  // Whether a character of class cls is under key.
  bool holds(uint8_t cls, int key) const { return (m_class_keys[cls] >> key) & 1u; }
  // Whether no character is under two of the typed characters of text
  // (the word separator '1' aside). False when one of them has no key.
  bool keys_disjoint(std::u16string_view text) const;

 private:
  bool m_usable = true;
  std::vector<uint8_t> m_class_of;             // by UTF-16 unit
  std::array<uint64_t, 256> m_class_keys = {};  // the keys of each class
  std::array<int8_t, 128> m_ascii_key;
  std::vector<std::pair<char16_t, int>> m_other_keys;  // sorted by character
};

// Filter words compiled against the classes. usable() false means some
// word cannot be read from records (a typed character without a key, a
// word of more than 255 characters); entry_matches must answer then.
class KeypadFilter {
 public:
  KeypadFilter(const KeypadClasses& classes, const KeypadMap& map, const std::vector<std::u16string>& words);

  bool usable() const { return m_usable; }
  // Whether the entry, whose record this is, passes the words (no words:
  // every entry). The entry is read only for words longer than the record.
  bool matches(const KeypadRecord& record, const ContactEntry& entry) const;
  // For the words of one character, the commonest filter (the first digit
  // typed): 1 for the classes under that character, 0 for the others; a
  // record matches when one of its parts' first classes is 1. Else null.
  const uint8_t* single_character() const {
    return m_words.size() == 1 && m_words.front().length == 1 ? m_tables.front().data() : nullptr;
  }
  // Whether the words are one word that records tell entirely (at most
  // kPrefix characters); then one_word_matches<classified()> answers for a
  // record, the count of characters known to the compiler so that the test
  // of a record is straight-line code.
  bool one_short_word() const { return m_words.size() == 1 && !m_words.front().longer_than_record; }
  size_t classified() const { return m_words.front().classified; }
  template <size_t K>
  bool one_word_matches(const KeypadRecord& record) const {
    const Word& word = m_words.front();
    const ClassTable* tables = m_tables.data() + word.tables;
    auto part = [&](size_t p) {
      unsigned all = record.length[p] >= word.length;
      for (size_t i = 0; i < K; ++i) all &= tables[i][record.classes[p][i]];
      return all;
    };
    static_assert(KeypadRecord::kParts == 3);
    return (part(0) | part(1) | part(2)) != 0;
  }

 private:
  // Which classes a character of the word can be, position by position.
  using ClassTable = std::array<uint8_t, 256>;
  struct Word {
    std::u16string_view text;
    uint8_t length = 0;
    uint8_t classified = 0;  // the positions the record tells
    bool longer_than_record = false;
    size_t tables = 0;       // the first of its tables in m_tables
  };
  bool part_matches(const Word& word, const KeypadRecord& record, size_t part, const ContactEntry& entry) const;

  const KeypadClasses& m_classes;
  const KeypadMap& m_map;
  std::vector<Word> m_words;
  std::vector<ClassTable> m_tables;
  bool m_usable = true;
};

// Whether every entry that passes the filter text after also passed the
// text before, so that after's result can be found among before's: after
// extends before, and either the words are one word before and after, or
// no character is under two of after's typed keys (the greedy match of
// entry_matches then finds a part for every word exactly when the words
// can be given different parts, which a longer word or one more word only
// makes harder).
bool filter_narrows(const KeypadClasses& classes, std::u16string_view before, std::u16string_view after);

}  // namespace teldora
