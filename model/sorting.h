#pragma once
// Sort keys, the three orders, the keypad filter and group letters.
//
// Orders: 0 first name, 1 last name, anything else company. Keys compare as
// strings of unsigned 16-bit units; the last tie-break is the store
// identifier as a signed 32-bit value, so no two contacts are ever equal.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/contact_entry.h"

namespace teldora {

class KeyValueFile;

// Recomputes the entry's three keys from its names.
void compute_keys(ContactEntry& entry);
// The key the order sorts by first.
const std::u16string& order_key(int order, const ContactEntry& entry);
// Whether a sorts before b in the order.
bool sorts_before(int order, const ContactEntry& a, const ContactEntry& b);
// Sorts the entries as sorts_before does, with the keys copied once into
// contiguous memory so that the comparisons do not visit the entries.
// alongside, when given, holds one value per entry and moves with them.
void sort_entries(int order, std::vector<ContactEntry*>& entries, std::vector<uint32_t>* alongside = nullptr);
// The upper-cased first character of the order's key; empty for an empty key.
std::u16string group_letter(int order, const ContactEntry& entry);

// The filter words of typed text: split at every '1' (empty runs dropped),
// then ordered longest first, equal lengths in typed order.
std::vector<std::u16string> split_filter_words(std::u16string_view text);

// The typed character → letters map of keyboard.txt, for fast lookups.
class KeypadMap {
 public:
  KeypadMap();
  // Only one-character keys count; the others are never looked up.
  explicit KeypadMap(const KeyValueFile& file);
  // The characters a typed character stands for; the character itself when
  // the file has no such key.
  std::u16string_view letters(char16_t typed) const;
  // The mapped characters, in no particular order.
  std::vector<char16_t> keys() const;

 private:
  // Mapped characters below 128 are looked up by index, the rest by search.
  std::u16string m_ascii[128];
  bool m_ascii_mapped[128] = {};
  std::vector<std::pair<char16_t, std::u16string>> m_other;  // sorted by character
};

// The keys a text is typed with on the keypad of the map (keyboard.txt):
// a character that is a key of the map stays, a blank becomes the word
// separator '1', any other character becomes the first key (in key order)
// whose letters hold it, and a character no key holds stays as it is. So
// "john" becomes "5646" with the usual keypad.
std::u16string keypad_keys(const KeyValueFile& map, std::u16string_view text);

// Highlight lengths of a match: how many characters of each name part the
// matching word covers.
struct FilterHighlight {
  int first = 0;
  int last = 0;
  int company = 0;
};

// Whether word prefixes name through the map. An empty word matches nothing.
bool word_matches(const KeypadMap& map, std::u16string_view word, std::u16string_view name);

// Whether the entry's raw names match the words (already in their stored
// order): every word must take a different name part, tried first name, last
// name, company. No words: every entry matches and nothing is highlighted.
bool entry_matches(const KeypadMap& map, const std::vector<std::u16string>& words,
                   const ContactEntry& entry, FilterHighlight* highlight = nullptr);

}  // namespace teldora
