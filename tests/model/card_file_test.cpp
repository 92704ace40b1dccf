// Splitting export files into their cards and readying a card for the folder.

#include "model/card_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/vcard.h"
#include "model/vcard_mapping.h"

namespace teldora {
namespace {

// Puts the little-endian byte order mark first and a zero byte after each character: "A" becomes
// FF FE 41 00. This is right for ASCII input only.
std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(CardFile, SplitKeepsEachCardsBytes) {
  const std::string a = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n";
  const std::string b = "begin:vcard\nversion:2.1\nN:B;;;;\nend:vcard";  // LF, lower case, no final line end
  // The first END closes the inner card, the second the outer one. A splitter that stopped at the
  // first END would cut Boss short.
  const std::string nested =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Boss;;;;\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Aide;;;;\r\nEND:VCARD\r\n"
      "END:VCARD\r\n";
  // The leading space makes the third line a continuation of NOTE, so its END:VCARD is text and
  // the card ends one line later.
  const std::string folded = "BEGIN:VCARD\r\nNOTE:a long\r\n END:VCARD is only text here\r\nEND:VCARD\r\n";
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> cards;
  };
  const Case cases[] = {
      {"one card", a, {a}},
      {"text around and between", "garbage\r\n" + a + "\r\n-- next --\r\n" + b, {a, b}},
      {"a nested card stays in its card", nested + a, {nested, a}},
      {"a folded line is no END", folded, {folded}},
      {"no END runs to the end", a + "BEGIN:VCARD\r\nFN:C\r\n", {a, "BEGIN:VCARD\r\nFN:C\r\n"}},
      {"no card", "hello\r\n", {}},
      {"UTF-16 reads as UTF-8", utf16le(a + a), {a, a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(split_vcards(c.file), c.cards);
    // Counting and splitting must agree on every case, including the nested and the unfinished
    // card.
    EXPECT_EQ(count_vcards(c.file), c.cards.size());
  }
}

// Exports from real phones and services in the corpus.
TEST(CardFile, CorpusExportsSplitIntoTheirContacts) {
  const std::filesystem::path corpus = std::filesystem::path(TELDORA_TESTDATA_DIR) / "vcards";
  struct Case {
    const char* file;
    size_t cards;
  };
  for (const Case& c : {Case{"aosp-vcard--v21_multiple_entry.vcf", 3}, Case{"ezvcard--gmail-list.vcf", 3},
                        Case{"ezvcard--rfc2426-example.vcf", 2}, Case{"ezvcard--John_Doe_IPHONE.vcf", 1}}) {
    SCOPED_TRACE(c.file);
    // Opened as binary so that line ends reach the splitter unchanged, as the byte comparison
    // below needs.
    std::ifstream in(corpus / c.file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::vector<std::string> cards = split_vcards(s.str());
    ASSERT_EQ(cards.size(), c.cards);
    for (const std::string& card : cards) {
      EXPECT_TRUE(parse_vcard(card).has_end);
      // Holds because none of these files needs converting. Cards from a UTF-16 file come out as
      // UTF-8 and would not be found in it.
      EXPECT_NE(s.str().find(card), std::string::npos) << "a card's bytes are the file's";
    }
  }
}

// A missing UID goes in just before END, and the card's other lines stay as they were.
TEST(CardFile, PrepareAddsAMissingUidOnly) {
  PreparedCard added = prepare_card("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n", "u-1");
  EXPECT_EQ(added.bytes, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nUID:u-1\r\nEND:VCARD\r\n");
  EXPECT_TRUE(added.uid_added);
  EXPECT_EQ(added.uid, "u-1");

  PreparedCard lf = prepare_card("BEGIN:VCARD\nFN:A\nEND:VCARD", "u-2");
  EXPECT_EQ(lf.bytes, "BEGIN:VCARD\nFN:A\nUID:u-2\nEND:VCARD\n") << "the card's own line ends, one added at the end";

  // The group prefix "item1." still counts as a UID. The reported uid is trimmed to "abc", while
  // the bytes keep their spaces.
  const std::string grouped = "BEGIN:VCARD\r\nFN:A\r\nitem1.UID: abc \r\nEND:VCARD\r\n";
  PreparedCard kept = prepare_card(grouped, "u-3");
  EXPECT_EQ(kept.bytes, grouped);
  EXPECT_FALSE(kept.uid_added);
  EXPECT_EQ(kept.uid, "abc");
}

// An empty name means the UID can't serve as a file name. The longest accepted UID has 200
// characters, which gives a name of 204 with ".vcf"; 201 is refused.
TEST(CardFile, FileNamesFromUids) {
  struct Case {
    std::string uid;
    std::string name;
  };
  const Case cases[] = {
      {"5b2f0d1e-aa41-4c3c-9d9b-0c7a1e9b55aa", "5b2f0d1e-aa41-4c3c-9d9b-0c7a1e9b55aa.vcf"},
      {"john@example.org", "john@example.org.vcf"},
      {"urn:uuid:1234", ""},  // ':' is no file name character everywhere
      {"../../etc/passwd", ""},
      {".hidden", ""},
      {"a/b", ""},
      {"", ""},
      {std::string(201, 'a'), ""},
      {std::string(200, 'a'), std::string(200, 'a') + ".vcf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    EXPECT_EQ(card_file_name_for_uid(c.uid), c.name);
  }
  EXPECT_NE(random_uid(), random_uid());
  // A random UID must itself be usable as a file name: 36 characters plus 4 for ".vcf". A refused
  // one would give a size of 0.
  EXPECT_EQ(card_file_name_for_uid(random_uid()).size(), 36u + 4u);
}

}  // namespace
}  // namespace teldora
