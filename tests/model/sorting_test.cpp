/*
 * Checks how contacts get their sort keys, how those keys order and group a list, and how typed
 * keypad digits filter it. Entries are built in memory by one helper that runs compute_keys, so
 * the ordering tests work on computed keys. For the filter, typed text is split into words, and
 * entry_matches looks for them in the first name, last name and company through a KeypadMap. That
 * map comes from a short inline layout or from the keyboard file in the source tree.
 */
#include "model/sorting.h"

#include <gtest/gtest.h>

#include "foundation/key_value_file.h"
#include "platform/contact_text.h"
#include "model/document.h"
#include "model_fixture.h"

namespace teldora::test {
namespace {

// compute_keys has to run last, since it makes the keys from the names and company set before it.
// Two entries left with the default id can be told apart by their keys alone.
ContactEntry entry(const std::u16string& first, const std::u16string& last, const std::u16string& company,
                   uint32_t id = 1) {
  ContactEntry e;
  e.contact.id = id;
  e.contact.first_name = first;
  e.contact.last_name = last;
  e.contact.company = company;
  compute_keys(e);
  return e;
}

TEST(SortKeys, Rules) {
  struct Case {
    const char16_t *first, *last, *company;
    const char16_t *first_key, *last_key, *company_key;
  };
  // An empty first or last name borrows from the other name, then from the company. Without a
  // company, company_key joins the two finished keys: a lone Lee has lee twice, hence leelee. With
  // a company it is that name alone, lowered.
  const Case cases[] = {
      {u"Ann", u"Lee", u"", u"ann", u"lee", u"annlee"},
      {u"", u"Lee", u"", u"lee", u"lee", u"leelee"},
      {u"", u"", u"ACME", u"acme", u"acme", u"acme"},
      {u"", u"", u"", u"", u"", u""},
      {u"\u00c9MILE", u"\u00d6ZT\u00dcRK", u"", u"\u00e9mile", u"\u00f6zt\u00fcrk", u"\u00e9mile\u00f6zt\u00fcrk"},
      {u"\u0418\u0412\u0410\u041d", u"", u"\u039f\u03a3\u0395", u"\u0438\u0432\u0430\u043d", u"\u0438\u0432\u0430\u043d",
       u"\u03bf\u03c3\u03b5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.first_key)));
    ContactEntry e = entry(c.first, c.last, c.company);
    EXPECT_EQ(e.first_key, c.first_key);
    EXPECT_EQ(e.last_key, c.last_key);
    EXPECT_EQ(e.company_key, c.company_key);
  }
}

// ASCII names are lowered without the system's case mapping: every unit
// must come out as that mapping makes it, also beside other text.
TEST(SortKeys, AsciiLowersAsTheSystemDoes) {
  std::u16string ascii;
  for (char16_t c = 0; c < 0x80; ++c) ascii.push_back(c);
  // The characters @, [, ` and { are the neighbours of A, Z, a and z, where a wrong range bound
  // would show. The last two names mix ASCII with a unit outside it.
  for (const std::u16string& name : {ascii, std::u16string(u"@AZ[`az{"), ascii + u"\u00c9", std::u16string(u"\u0080A")}) {
    SCOPED_TRACE(testing::PrintToString(name));
    ContactEntry e = entry(name, name, name);
    EXPECT_EQ(e.first_key, contact_lower(name));
    EXPECT_EQ(e.last_key, contact_lower(name));
    EXPECT_EQ(e.company_key, contact_lower(name));
  }
}

TEST(SortKeys, ComparatorsAndSignedTieBreak) {
  // As a signed 32-bit number 0x80000001 is -2147483647, which is below 5.
  ContactEntry big = entry(u"Sam", u"Same", u"", 0x80000001u);
  ContactEntry small = entry(u"Sam", u"Same", u"", 5);
  ContactEntry empty = entry(u"", u"", u"", 9);
  ContactEntry prefix = entry(u"Sa", u"Same", u"", 10);
  for (int order : {0, 1, 2, 7}) {
    SCOPED_TRACE(order);
    // 2^31 and above are negative, so they sort first among equal keys.
    EXPECT_TRUE(sorts_before(order, big, small));
    EXPECT_FALSE(sorts_before(order, small, big));
    EXPECT_FALSE(sorts_before(order, small, small));
    // A nameless contact sorts before every other.
    EXPECT_TRUE(sorts_before(order, empty, prefix));
    EXPECT_FALSE(sorts_before(order, prefix, empty));
  }
  EXPECT_TRUE(sorts_before(0, prefix, small));  // a proper prefix sorts first
  // Order 1 compares last_key first, order 0 first_key first.
  ContactEntry a = entry(u"Zed", u"Adams", u"");
  // Both entries have id 1, so the keys alone decide: adams before zorn, amy before zed.
  ContactEntry b = entry(u"Amy", u"Zorn", u"");
  EXPECT_TRUE(sorts_before(1, a, b));
  EXPECT_TRUE(sorts_before(0, b, a));
  // Units compare unsigned: U+00E9 sorts after z.
  EXPECT_TRUE(sorts_before(0, entry(u"zoe", u"", u""), entry(u"\u00e9va", u"", u"")));
}

// The letter is the first unit of the key for that order, raised to upper case again because keys
// are lowered.
TEST(SortKeys, GroupLetters) {
  EXPECT_EQ(group_letter(1, entry(u"ann", u"\u00f6zil", u"")), u"\u00d6");
  EXPECT_EQ(group_letter(0, entry(u"\u044f\u043d\u0430", u"", u"")), u"\u042f");
  EXPECT_EQ(group_letter(2, entry(u"", u"", u"\u03c9mega")), u"\u03a9");
  EXPECT_EQ(group_letter(5, entry(u"x", u"", u"")), u"X");  // any other order: company key
  EXPECT_EQ(group_letter(1, entry(u"", u"", u"")), u"");
}

TEST(FilterWords, Split) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> words;
  };
  // The digit 1 separates words, and empty words are dropped. Longer words come first, so 2155
  // gives 55 and then 2; words of equal length here keep the order typed.
  const Case cases[] = {
      {u"2113", {u"2", u"3"}},
      {u"2155", {u"55", u"2"}},
      {u"1", {}},
      {u"11", {}},
      {u"112131", {u"2", u"3"}},
      {u"21341", {u"34", u"2"}},
      {u"2*#", {u"2*#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    EXPECT_EQ(split_filter_words(c.text), c.words);
  }
}

TEST(FilterMatch, KeypadExamples) {
  KeyValueFile file;
  file.parse(u"2=abcABC\n4=ghiGHI\n5=jklJKL\n6=mnoMNO\n");
  KeypadMap map(file);
  struct Case {
    const char16_t* typed;
    const char16_t *first, *last, *company;
    bool match;
    FilterHighlight highlight;
  };
  // A word matches from the start of a part: 5646 spells John, so four units are highlighted. A
  // single word marks each part it begins, as 5 does in john, Klein and Lumen. In 2155, 55 takes
  // Kl and 2 takes A. John Smith gets no company highlight although his company_key is johnsmith:
  // the filter looks at the company itself.
  const Case cases[] = {
      {u"5646", u"John", u"Smith", u"", true, {4, 0, 0}},
      {u"5", u"john", u"Klein", u"Lumen", true, {1, 1, 1}},
      {u"5", u"Ann", u"Klein", u"", true, {0, 1, 0}},
      {u"2155", u"Anna", u"Klein", u"", true, {1, 2, 0}},
      {u"2155", u"Kim", u"Ash", u"", false, {0, 0, 0}},
      {u"2121", u"Anna", u"", u"", false, {1, 0, 0}},       // two words cannot share one part
      {u"*", u"*star", u"", u"", true, {1, 0, 0}},          // unmapped characters match themselves
      {u"56466", u"John", u"", u"", false, {0, 0, 0}},      // longer than the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.typed)) + " " +
                 testing::PrintToString(std::u16string(c.first)));
    ContactEntry e = entry(c.first, c.last, c.company);
    FilterHighlight h;
    EXPECT_EQ(entry_matches(map, split_filter_words(c.typed), e, &h), c.match);
    if (c.match) {
      EXPECT_EQ(h.first, c.highlight.first);
      EXPECT_EQ(h.last, c.highlight.last);
      EXPECT_EQ(h.company, c.highlight.company);
    }
  }
  // Four words never match: there are three parts.
  EXPECT_FALSE(entry_matches(map, split_filter_words(u"2121212"), entry(u"a", u"a", u"a")));
  // No words means no filter: even an entry without a name passes.
  EXPECT_TRUE(entry_matches(map, {}, entry(u"", u"", u"")));
}

TEST(FilterMatch, ShippedKeyboardFile) {
  KeyValueFile file;
  // The leading u"" makes the whole joined literal UTF-16, because the macro itself is a narrow
  // string.
  ASSERT_TRUE(file.load(u"" TELDORA_SOURCE_DIR "/data/keyboard.txt"));
  KeypadMap map(file);
  for (char16_t digit = u'2'; digit <= u'9'; ++digit) {
    EXPECT_GE(map.letters(digit).size(), 6u) << char(digit);
  }
  struct Case {
    const char16_t* typed;
    const char16_t* name;
  };
  // One digit stands for one unit in each script: 422 is и on 4, then в and а on 2.
  const Case cases[] = {
      {u"5646", u"JOHN"},       {u"3", u"\u00c9mile"}, {u"63", u"\u00d8e"},
      {u"7", u"\u0161ime"},     {u"422", u"\u0438\u0432\u0430"}, {u"2", u"\u0411\u043e\u0440\u0438\u0441"},
      {u"9", u"\u03a9"},        {u"2", u"\u00c7a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.name)));
    EXPECT_TRUE(word_matches(map, c.typed, c.name));
  }
  EXPECT_FALSE(word_matches(map, u"2", u"\u0434\u0430"));  // д is on 3
}

// Letters typed as text become the keys they are on.
TEST(FilterMatch, KeypadKeysOfText) {
  KeyValueFile file;
  file.parse(u"2=abcABC\n4=ghiGHI\n5=jklJKL\n6=mnoMNO\n");
  struct Case {
    const char16_t *text, *keys;
  };
  // A blank becomes 1, the separator of split_filter_words, so "jo 2" ends up as the words 56 and
  // 2. Digits stay as they are.
  const Case cases[] = {
      {u"john", u"5646"},  {u"JoHn", u"5646"}, {u"5646", u"5646"},  {u"jo 2", u"5612"},
      {u"*#x", u"*#x"},    // on no key: kept
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    EXPECT_EQ(keypad_keys(file, c.text), c.keys);
  }
}

}  // namespace
}  // namespace teldora::test
