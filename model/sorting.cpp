/*
 * Orders contact entries and decides which of them pass a keypad filter. The ordering half works
 * on lower-case keys that compute_keys stores in each entry, so it must run before sort_entries,
 * sorts_before or group_letter, and again whenever a name changes. The filter half reads the raw
 * names instead: split_filter_words cuts the typed text into words, and entry_matches gives each
 * word a name part through word_matches, which asks KeypadMap for the letters under each typed
 * key.
 */
#include "model/sorting.h"

#include <algorithm>
#include <cstring>

#include "foundation/key_value_file.h"
#include "platform/contact_text.h"

namespace teldora {

namespace {

// contact_lower, with ASCII text (most names) lowered here: its lower case
// is A-Z to a-z and nothing else.
std::u16string lower(const std::u16string& text) {
  if (!std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) return contact_lower(text);
  std::u16string out = text;
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  return out;
}

}  // namespace

// Empty names borrow from the others, so that an entry with any name at all has no empty key. With
// only the last name "Berg" the keys are "berg", "berg" and, for the company, "bergberg". The
// first key must be made first, since the other two may be built from it.
void compute_keys(ContactEntry& entry) {
  const Contact& c = entry.contact;
  if (!c.first_name.empty()) {
    entry.first_key = lower(c.first_name);
  } else if (!c.last_name.empty()) {
    entry.first_key = lower(c.last_name);
  } else {
    entry.first_key = lower(c.company);
  }
  entry.last_key = c.last_name.empty() ? entry.first_key : lower(c.last_name);
  entry.company_key = c.company.empty() ? entry.first_key + entry.last_key : lower(c.company);
}

// Any order other than 0 or 1 means by company, here as in sorts_before and sort_entries.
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
  // Identifiers compare as signed numbers, so those from 2^31 up come before 0. The tie-break
  // gives entries with the same names one fixed order, whatever order they arrived in.
  return int32_t(a.contact.id) < int32_t(b.contact.id);
}

namespace {

// An entry's three keys in the order's sequence and its identifier, as one
// text: key, 0, key, 0, key, 0, then the identifier with its sign bit
// flipped, high unit first. With no 0 inside a key these texts compare,
// unit by unit, exactly as sorts_before compares the entries, and none is
// a proper prefix of another. The units are stored big-endian, so memcmp
// compares them as unsigned 16-bit values.
struct SortItem {
  uint64_t head[2];  // the text's first eight units, 0 beyond its end
  // An offset rather than a pointer, because the buffer moves when it grows.
  uint32_t offset;   // where the text starts in the buffer
  uint32_t length;   // in units
  uint32_t index;    // the entry's place before the sort
};

constexpr size_t kHeadUnits = 8;

// Swapping the bytes is its own inverse, so this converts units to the stored form and back.
uint16_t big_endian(uint16_t unit) { return uint16_t((unit >> 8) | (unit << 8)); }

// entries[i] becomes entries[order[i]], and the same for alongside.
void permute(std::vector<ContactEntry*>& entries, std::vector<uint32_t>* alongside,
             const std::vector<uint32_t>& order) {
  // The order lists old places: {2, 0, 1} turns A B C into C A B. A second vector is filled
  // because writing in place would overwrite entries still to be read.
  std::vector<ContactEntry*> sorted(entries.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = entries[order[i]];
  entries = std::move(sorted);
  if (!alongside) return;
  // alongside must hold one value for each entry, in the same sequence as entries.
  std::vector<uint32_t> moved(alongside->size());
  for (size_t i = 0; i < order.size(); ++i) moved[i] = (*alongside)[order[i]];
  *alongside = std::move(moved);
}

}  // namespace

// Copies every entry's keys into one buffer, sorts small items that refer to it, and moves the
// pointers once at the end. Comparisons thus mostly stay within the items and the buffer instead
// of following pointers to entries. The result must agree with sorts_before, so a change to the
// key sequence or the tie-break belongs in both.
void sort_entries(int order, std::vector<ContactEntry*>& entries, std::vector<uint32_t>* alongside) {
  auto before = [order](const ContactEntry* a, const ContactEntry* b) { return sorts_before(order, *a, *b); };
  std::vector<uint16_t> text;
  std::vector<SortItem> items;
  items.reserve(entries.size());
  text.reserve(entries.size() * 32);
  // The entries lie all over the heap: each is asked for well before its
  // keys are read, and its keys' texts a little later.
  constexpr size_t kEntryAhead = 16;
  constexpr size_t kTextAhead = 8;
  for (size_t n = 0; n < entries.size(); ++n) {
    // The check keeps the look-ahead inside the vector; the last entries are simply read without a
    // prefetch.
    if (n + kEntryAhead < entries.size()) {
      const ContactEntry* ahead = entries[n + kEntryAhead];
      __builtin_prefetch(&ahead->first_key);
      __builtin_prefetch(&ahead->company_key);
    }
    if (n + kTextAhead < entries.size()) {
      const ContactEntry* ahead = entries[n + kTextAhead];
      // data() reads the string object itself, which the earlier prefetch has had eight rounds to
      // bring in.
      __builtin_prefetch(ahead->first_key.data());
      __builtin_prefetch(ahead->last_key.data());
      __builtin_prefetch(ahead->company_key.data());
    }
    ContactEntry* entry = entries[n];
    const std::u16string* keys[3];
    if (order == 0) {
      keys[0] = &entry->first_key, keys[1] = &entry->last_key, keys[2] = &entry->company_key;
    } else if (order == 1) {
      keys[0] = &entry->last_key, keys[1] = &entry->first_key, keys[2] = &entry->company_key;
    } else {
      keys[0] = &entry->company_key, keys[1] = &entry->last_key, keys[2] = &entry->first_key;
    }
    SortItem item{{0, 0}, uint32_t(text.size()), 0, uint32_t(n)};
    // The 5 is three separators and two units of identifier: "ann", "lee" and "shop" take 3 + 3 +
    // 4 + 5 = 15 units.
    const size_t length = keys[0]->size() + keys[1]->size() + keys[2]->size() + 5;
    text.resize(item.offset + length);
    // Taken after the resize, which may have moved the buffer.
    uint16_t* out = text.data() + item.offset;
    // Stays 1 as long as no key unit is 0, and drops to 0 for good at the first one.
    char16_t zero_inside = 1;
    for (const std::u16string* key : keys) {
      for (char16_t unit : *key) {
        zero_inside &= char16_t(unit != 0);
        *out++ = big_endian(unit);
      }
      *out++ = 0;
    }
    if (!zero_inside) {
      // A key with a 0 unit would read as a shorter key.
      std::vector<uint32_t> order_of(entries.size());
      for (uint32_t i = 0; i < order_of.size(); ++i) order_of[i] = i;
      // Starts over for the whole list with sorts_before itself and drops the items built so far;
      // the return below then leaves the function.
      std::sort(order_of.begin(), order_of.end(),
                [&](uint32_t a, uint32_t b) { return before(entries[a], entries[b]); });
      permute(entries, alongside, order_of);
      return;
    }
    // Flipping the sign bit makes unsigned comparison follow signed order: 0xFFFFFFFF (-1) becomes
    // 0x7FFFFFFF, below 0x80000001, which stands for 1.
    const uint32_t id = entry->contact.id ^ 0x80000000u;
    *out++ = big_endian(uint16_t(id >> 16));
    *out++ = big_endian(uint16_t(id & 0xFFFF));
    item.length = uint32_t(length);
    for (size_t i = 0; i < kHeadUnits; ++i) {
      const uint64_t unit = i < item.length ? big_endian(text[item.offset + i]) : 0;
      // Unit 0 lands in the top 16 bits of head[0], unit 3 in its lowest, and unit 4 in the top of
      // head[1], so comparing the integers compares the text from its start.
      item.head[i / 4] |= unit << (16 * (3 - i % 4));
    }
    items.push_back(item);
  }
  const uint16_t* units = text.data();
  std::sort(items.begin(), items.end(), [units](const SortItem& a, const SortItem& b) {
    // The heads hold units already swapped back to native order, so they compare without a swap;
    // most pairs with different beginnings are settled here.
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const uint32_t shorter = std::min(a.length, b.length);
    const uint16_t* x = units + a.offset;
    const uint16_t* y = units + b.offset;
    // The first eight units are known to be equal by now. For texts of eight units or fewer both
    // loops below are skipped.
    uint32_t i = kHeadUnits;
    // Four big-endian units at a time read as one big-endian number.
    for (; i + 4 <= shorter; i += 4) {
      uint64_t u, v;
      std::memcpy(&u, x + i, sizeof u);
      std::memcpy(&v, y + i, sizeof v);
      // Equality does not depend on byte order, so the swap is needed only once a difference is
      // found.
      if (u != v) return __builtin_bswap64(u) < __builtin_bswap64(v);
    }
    for (; i < shorter; ++i) {
      if (x[i] != y[i]) return big_endian(x[i]) < big_endian(y[i]);
    }
    // Texts equal this far also have equal lengths, because the third 0 fixes where a text ends.
    // The result is then false, as std::sort requires for equal items.
    return a.length < b.length;
  });
  std::vector<uint32_t> order_of(items.size());
  for (size_t i = 0; i < items.size(); ++i) order_of[i] = items[i].index;
  permute(entries, alongside, order_of);
}

// Takes the first unit of the key the list is sorted by, so the letters follow the sort. By
// company, an entry without one is grouped under its first name, as its company key begins with
// that. The result is empty for an entry without any name.
std::u16string group_letter(int order, const ContactEntry& entry) {
  const std::u16string& key = order_key(order, entry);
  if (key.empty()) return {};
  return contact_upper(std::u16string_view(key).substr(0, 1));
}

// Each run of '1' separates words, also at the start or end: "21345" gives "345" and "2".
std::vector<std::u16string> split_filter_words(std::u16string_view text) {
  std::vector<std::u16string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u'1') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != u'1') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  // Longer words choose first because entry_matches never takes a choice back. With a and b under
  // 2 and d under 3, "2" would take "ad" and leave "23" only "bo"; the other way round both find a
  // part. The stable sort keeps words of equal length as typed.
  std::stable_sort(words.begin(), words.end(),
                   [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
  return words;
}

namespace {
// Every code unit once, so that an unmapped character can be returned as a
// view of itself.
const std::u16string& all_units() {
  // Built on first use and kept for the whole run, so views into it stay valid.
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
    // Longer keys are other entries of the file, not typed characters.
    if (key.size() != 1) continue;
    char16_t c = key[0];
    if (c < 128) {
      m_ascii[c] = value;
      // The flag tells a key with an empty value, which matches nothing, from a key without a
      // line, which stands for itself.
      m_ascii_mapped[c] = true;
    } else {
      m_other.emplace_back(c, value);
    }
  }
  std::sort(m_other.begin(), m_other.end());
}

// The view points into the map or the shared table, so it must not be used after the map is gone.
std::u16string_view KeypadMap::letters(char16_t typed) const {
  if (typed < 128) {
    if (m_ascii_mapped[typed]) return m_ascii[typed];
  } else {
    auto it = std::lower_bound(m_other.begin(), m_other.end(), typed,
                               [](const auto& item, char16_t c) { return item.first < c; });
    if (it != m_other.end() && it->first == typed) return it->second;
  }
  // The unit at position c of the table is c itself.
  return std::u16string_view(all_units()).substr(typed, 1);
}

std::vector<char16_t> KeypadMap::keys() const {
  std::vector<char16_t> keys;
  for (char16_t c = 0; c < 128; ++c) {
    if (m_ascii_mapped[c]) keys.push_back(c);
  }
  for (const auto& item : m_other) keys.push_back(item.first);
  return keys;
}

// Translates written text into the keys that would type it: with "abc" under 2 and "mno" under 6,
// "a m" becomes "216". A character that is itself a key stays, and so does one found under no key.
// When several keys hold a character, the first in the file's entries wins.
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

// Matches from the start of the name only, one key per UTF-16 unit. Case is not folded, so a key
// finds capitals only if its letters include them.
bool word_matches(const KeypadMap& map, std::u16string_view word, std::u16string_view name) {
  if (word.empty() || name.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (map.letters(word[i]).find(name[i]) == std::u16string_view::npos) return false;
  }
  return true;
}

bool entry_matches(const KeypadMap& map, const std::vector<std::u16string>& words,
                   const ContactEntry& entry, FilterHighlight* highlight) {
  // The caller's highlight is left untouched here; on every other path it is overwritten, even
  // when the entry does not match.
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
      // A word without a part does not end the walk, so the highlight still covers the words that
      // fit; the count at the end makes the result false.
      continue;
    }
    ++marked;
  }
  if (words.size() == 1) {
    // One word highlights every part it prefixes.
    const std::u16string& word = words.front();
    // These extra marks do not raise the count, so one word still counts once even if it begins
    // all three parts.
    const int length = int(word.size());
    if (!used_first && word_matches(map, word, c.first_name)) h.first = length;
    if (!used_last && word_matches(map, word, c.last_name)) h.last = length;
    if (!used_company && word_matches(map, word, c.company)) h.company = length;
  }
  if (highlight) *highlight = h;
  return marked == int(words.size());
}

}  // namespace teldora
