/*
 * Checks the parsing of key and value text files: how a line splits into key and value, how bytes
 * become characters, how lookups fall back, how numbers are read, and how loading a file behaves.
 * Most cases call the static helpers directly, without a file; the last test writes one text in
 * two encodings and expects equal entries from both.
 */
#include "foundation/key_value_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace teldora {
namespace {

// Writes the mark, then each 16-bit unit with its low byte first: U+041E becomes 1E 04.
std::string utf16le_with_bom(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return bytes;
}

TEST(KeyValueFile, LineRules) {
  struct Case {
    const char16_t* text;
    const char16_t* key;
    const char16_t* value;  // null: key absent
  };
  // Leading blanks are dropped, and the key ends at the first equals sign, space or tab. In
  // "Help_link = help.htm" the space ends it, so the equals sign belongs to the value. After an
  // equals sign blanks are kept, at both ends. Either \r or \n ends a line, a repeated key keeps
  // its last value, and a line without a key adds nothing.
  const Case cases[] = {
      {u"Cancel=Abbrechen\nOther=x\nCancel Zur\u00fcck\n", u"Cancel", u"Zur\u00fcck"},
      {u"Help_link = help.htm", u"Help_link", u"= help.htm"},
      {u"Sort= by name  \r\n", u"Sort", u" by name  "},
      {u"  \t  indented=yes", u"indented", u"yes"},
      {u"a=b=c", u"a", u"b=c"},
      {u"\r\n\r\nlast", u"last", u""},
      {u"tab\t\tvalue here", u"tab", u"value here"},
      {u"=orphan", u"", nullptr},
      {u"k=1\rk2=2", u"k2", u"2"},
      {u"novalue\nnext=1", u"novalue", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).c_str());
    KeyValueFile::Map map = KeyValueFile::parse_text(c.text);
    auto it = map.find(c.key);
    if (c.value == nullptr) {
      EXPECT_EQ(it, map.end());
    } else {
      ASSERT_NE(it, map.end());
      EXPECT_EQ(it->second, c.value);
    }
  }
}

TEST(KeyValueFile, Encodings) {
  const std::u16string text = u"Cancel=\u041e\u0442\u043c\u0435\u043d\u0430\r\nOK=Ja\r\n";
  EXPECT_EQ(KeyValueFile::decode(utf16le_with_bom(text)), text);
  // Odd size: the mark does not count; each byte is one character.
  std::string odd = utf16le_with_bom(u"ab") + "c";
  // The mark, two characters and c make 7 bytes, so 7 characters come out and the mark is two of
  // them.
  EXPECT_EQ(KeyValueFile::decode(odd).size(), odd.size());
  EXPECT_EQ(KeyValueFile::decode("\xFF"), u"\u00ff");
  EXPECT_EQ(KeyValueFile::decode("caf\xE9"), u"caf\u00e9");
  EXPECT_EQ(KeyValueFile::decode(""), u"");
}

TEST(KeyValueFile, ValueFallsBackToKey) {
  KeyValueFile file;
  file.parse(u"2=abcABC\n");
  EXPECT_EQ(file.value(u"2"), u"abcABC");
  // A missing key comes back as its own text; value_or() returns the given default instead.
  EXPECT_EQ(file.value(u"*"), u"*");
  EXPECT_EQ(file.value_or(u"*", u"none"), u"none");
  EXPECT_TRUE(file.contains(u"2"));
  EXPECT_FALSE(file.contains(u"3"));
}

TEST(KeyValueFile, ParseInt) {
  struct Case {
    const char16_t* text;
    int32_t value;
  };
  // Reading skips leading blanks, takes a sign and stops at the first non-digit; no digits give 0.
  // Values wrap to 32 bits: 4294967295 is 2^32 - 1 and becomes -1.
  const Case cases[] = {{u"12", 12},          {u"  -7x", -7},       {u"+3", 3},
                        {u"", 0},            {u"abc", 0},          {u"-", 0},
                        {u"-2147483648", INT32_MIN}, {u"4294967295", -1}, {u"12 34", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.value));
    EXPECT_EQ(KeyValueFile::parse_int(c.text), c.value);
  }
  KeyValueFile file;
  file.parse(u"count=3\n");
  EXPECT_EQ(file.int_value(u"count"), 3);
  EXPECT_EQ(file.int_value(u"missing"), 0);
}

TEST(KeyValueFile, LoadKeepsPathAndFailsWithoutFile) {
  const std::string dir = ::testing::TempDir();
  const std::string utf16 = dir + "/kvf_utf16.lng";
  const std::string narrow = dir + "/kvf_narrow.lng";
  // The temporary stream closes at the end of the statement, so the file is complete before load()
  // opens it.
  std::ofstream(utf16, std::ios::binary) << utf16le_with_bom(u"Cancel=Zur\u00fcck\r\nOK=Ja\r\n");
  // The literal is split because a hex escape takes every hex digit that follows: \xFCck would
  // swallow the c.
  std::ofstream(narrow, std::ios::binary) << "Cancel=Zur\xFC" "ck\nOK=Ja\n";

  KeyValueFile a;
  KeyValueFile b;
  const std::u16string path_a(utf16.begin(), utf16.end());
  ASSERT_TRUE(a.load(path_a));
  ASSERT_TRUE(b.load(std::u16string(narrow.begin(), narrow.end())));
  EXPECT_EQ(a.entries(), b.entries());
  EXPECT_EQ(a.value(u"Cancel"), u"Zur\u00fcck");
  EXPECT_EQ(a.path(), path_a);

  EXPECT_FALSE(a.load(u"/nonexistent/folder/x.lng"));
  // A failed load changes nothing: the path and the entries of the last good load remain.
  EXPECT_EQ(a.path(), path_a);
  EXPECT_EQ(a.value(u"OK"), u"Ja");
  std::remove(utf16.c_str());
  std::remove(narrow.c_str());
}

}  // namespace
}  // namespace teldora
