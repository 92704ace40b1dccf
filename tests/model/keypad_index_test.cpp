// The fast paths of the filter and the sort against the plain rules they
// stand in for (entry_matches, sorts_before), on made-up books and maps
// where the two could part: characters under two keys, typed characters
// without a key, words longer than a record holds, keys with a 0 unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "foundation/key_value_file.h"
#include "model/keypad_index.h"
#include "model/sorting.h"
#include "model_fixture.h"

namespace teldora::test {
namespace {

struct MapCase {
  const char* what;
  const char* file;
};
// The usual keypad, and one where ä is under 2 and 3, '#' stands for itself
// and a, and 0 for é.
const MapCase kMaps[] = {
    {"disjoint", "2=abcABC\n3=defDEF\n5=jklJKL\n6=mnoMNO\n"},
    {"overlapping", "2=abc\xC3\xA4\n3=def\xC3\xA4\n5=jkl\n#=#a\n0=\xC3\xA9\n"},
};

KeyValueFile map_file(const char* text) {
  const std::string path = temp_path("keypad-index-map.txt");
  write_file(path, utf16(from_utf8(text)));
  KeyValueFile file;
  file.load(from_utf8(path));
  std::remove(path.c_str());
  return file;
}

std::u16string random_text(std::mt19937& random, std::u16string_view alphabet, size_t max_length) {
  std::u16string text(random() % (max_length + 1), u' ');
  for (char16_t& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

// Names from a few letters, now and then longer than a record holds.
ContactEntry random_entry(std::mt19937& random) {
  static constexpr std::u16string_view kLetters = u"abdjkm\u00e4\u00e9#0A";
  ContactEntry entry;
  auto name = [&] { return random_text(random, kLetters, random() % 5 == 0 ? 14 : 4); };
  entry.contact.first_name = name();
  entry.contact.last_name = name();
  entry.contact.company = random() % 2 ? name() : u"";
  return entry;
}

TEST(KeypadFilter, AnswersAsTheNamesDo) {
  for (const MapCase& m : kMaps) {
    SCOPED_TRACE(m.what);
    const KeyValueFile file = map_file(m.file);
    const KeypadMap map(file);
    const KeypadClasses classes(map);
    ASSERT_TRUE(classes.usable());
    std::mt19937 random(11);
    std::vector<ContactEntry> entries;
    for (int i = 0; i < 300; ++i) entries.push_back(random_entry(random));
    for (int t = 0; t < 400; ++t) {
      // Typed texts with separators, keys of both maps, a letter without a
      // key, and long words.
      const std::u16string typed = random_text(random, u"2235561#0x", t % 10 == 0 ? 24 : 6);
      const std::vector<std::u16string> words = split_filter_words(typed);
      const KeypadFilter filter(classes, map, words);
      // A character without a key leaves the answer to the names.
      if (!filter.usable()) {
        EXPECT_NE(typed.find(u'x'), std::u16string::npos) << to_utf8(typed);
        continue;
      }
      for (const ContactEntry& e : entries) {
        ASSERT_EQ(filter.matches(classes.record(e.contact), e), entry_matches(map, words, e))
            << to_utf8(typed) << " on " << to_utf8(e.contact.first_name) << "|" << to_utf8(e.contact.last_name)
            << "|" << to_utf8(e.contact.company);
      }
    }
  }
}

// Typing, back space and cards changing meanwhile: filtered is always the
// contacts of sorted that pass the filter, whether the keystroke narrowed
// the last result or scanned the book.
class TypingTest : public DocumentTest {
 public:
  std::vector<ContactEntry*> expected() const {
    std::vector<ContactEntry*> out;
    for (ContactEntry* e : document->sorted()) {
      if (entry_matches(KeypadMap(document->keyboard_map()), document->filter_words(), *e)) out.push_back(e);
    }
    return out;
  }
  static std::string random_card(std::mt19937& random, int i) {
    const ContactEntry e = random_entry(random);
    return card(std::to_string(i), to_utf8(e.contact.first_name), to_utf8(e.contact.last_name),
                to_utf8(e.contact.company));
  }
};

TEST_F(TypingTest, FilteredFollowsEveryKeystroke) {
  for (const MapCase& m : kMaps) {
    SCOPED_TRACE(m.what);
    write_file(keyboard_file, utf16(from_utf8(m.file)));
    std::mt19937 random(5);
    for (int i = 0; i < 120; ++i) folder->put(from_utf8(std::to_string(i) + ".vcf"), random_card(random, i));
    start();
    std::u16string typed;
    for (int step = 0; step < 600; ++step) {
      const unsigned what = random() % 10;
      if (what < 6) {
        typed.push_back(u"22355610#"[random() % 9]);
      } else if (what < 8) {
        if (!typed.empty()) typed.pop_back();
      } else {
        // Another program adds, changes or deletes a card.
        const int i = int(random() % 140);
        if (what == 8) {
          folder->put(from_utf8(std::to_string(i) + ".vcf"), random_card(random, i));
        } else {
          folder->erase(from_utf8(std::to_string(i) + ".vcf"));
        }
        pump();
      }
      document->set_filter_string(typed);
      ASSERT_EQ(document->filtered(), expected()) << "after " << to_utf8(typed);
    }
    TearDown();
    SetUp();
  }
}

// With ä under 2 and 3, 213 fails Äd Ab (2 takes Äd, 3 finds nothing
// left) while 2133 matches it (33 takes Äd first, then 2 takes Ab): the
// longer text finds more, so it must not be looked for among 213's result.
TEST_F(TypingTest, ALongerTextCanFindMoreWhenKeysShareALetter) {
  write_file(keyboard_file, utf16(from_utf8(kMaps[1].file)));
  folder->put(u"1.vcf", card("1", "\xC3\xA4" "d", "ab"));
  start();
  for (const char16_t* typed : {u"2", u"21", u"213"}) document->set_filter_string(typed);
  EXPECT_TRUE(document->filtered().empty());
  document->set_filter_string(u"2133");
  EXPECT_EQ(document->filtered().size(), 1u);
}

TEST(SortEntries, SameOrderAsTheComparator) {
  std::mt19937 random(3);
  // Keys from a few units (with 0 and the top unit now and then), many
  // equal or one the prefix of another; identifiers above 2^31 too.
  const std::u16string alphabet(u"ab\u00e9\uffff", 4);
  const std::u16string with_zero(u"ab\0\uffff", 4);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const std::u16string& units = round % 4 == 3 ? with_zero : alphabet;
    std::vector<ContactEntry> entries(200);
    for (size_t i = 0; i < entries.size(); ++i) {
      ContactEntry& e = entries[i];
      e.first_key = random_text(random, units, 3);
      e.last_key = random_text(random, units, round % 2 ? 12 : 3);
      e.company_key = random_text(random, units, 3);
      e.contact.id = round % 3 == 0 ? uint32_t(random()) : uint32_t(i * 0x01010101u);
    }
    for (int order : {0, 1, 2, 7}) {
      SCOPED_TRACE(order);
      std::vector<ContactEntry*> mine, theirs;
      for (ContactEntry& e : entries) mine.push_back(&e);
      std::shuffle(mine.begin(), mine.end(), random);
      std::vector<uint32_t> alongside;
      for (const ContactEntry* e : mine) alongside.push_back(e->contact.id);
      theirs = mine;
      sort_entries(order, mine, &alongside);
      std::sort(theirs.begin(), theirs.end(),
                [order](const ContactEntry* a, const ContactEntry* b) { return sorts_before(order, *a, *b); });
      ASSERT_EQ(mine, theirs);
      for (size_t i = 0; i < mine.size(); ++i) ASSERT_EQ(alongside[i], mine[i]->contact.id);
    }
  }
}

}  // namespace
}  // namespace teldora::test
