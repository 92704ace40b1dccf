#include <gtest/gtest.h>

#include "model/document.h"
#include "model/favorites_file.h"
#include "model_fixture.h"

namespace teldora::test {
namespace {

using Hints = std::vector<std::string>;

class FilterTest : public DocumentTest {
 public:
  void SetUp() override {
    DocumentTest::SetUp();
    folder->put(u"1.vcf", card("1", "John", "Smith"));
    folder->put(u"2.vcf", card("2", "Anna", "Klein"));
    folder->put(u"3.vcf", card("3", "Kim", "Ash"));
    folder->put(u"4.vcf", card("4", "Lara", "Jones", "Lumen"));
    start();
  }
};

TEST_F(FilterTest, TypedTexts) {
  struct Case {
    const char16_t* typed;
    std::vector<std::string> filtered;
  };
  const Case cases[] = {
      {u"5646", {"John Smith"}},
      {u"5", {"Kim Ash", "Lara Jones", "Anna Klein", "John Smith"}},
      {u"2155", {"Anna Klein"}},
      {u"52", {"Lara Jones"}},
      {u"1", {"Kim Ash", "Lara Jones", "Anna Klein", "John Smith"}},
      {u"9", {}},
      {u"11", {"Kim Ash", "Lara Jones", "Anna Klein", "John Smith"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.typed)));
    document->set_filter_string(c.typed);
    EXPECT_EQ(names_of(document->filtered()), c.filtered);
    EXPECT_EQ(recorder.take(), (Hints{"filter_change " + std::to_string(c.filtered.size())}));
  }
  // The highlight lengths come with the match.
  document->set_filter_string(u"5");
  FilterHighlight h;
  ASSERT_TRUE(document->matches(*document->find_entry(id_of("Lara")), &h));
  EXPECT_EQ(h.first, 1);
  EXPECT_EQ(h.last, 1);
  EXPECT_EQ(h.company, 1);
}

TEST_F(FilterTest, EmptyTextWithoutFilterSendsNothing) {
  document->set_filter_string(u"");
  EXPECT_TRUE(recorder.take().empty());
  document->set_filter_string(u"1");  // no words, but a filter step
  EXPECT_EQ(recorder.take(), (Hints{"filter_change 4"}));
  document->set_filter_string(u"5646");
  document->set_filter_string(u"");
  EXPECT_EQ(document->filtered().size(), 4u);
  EXPECT_EQ(recorder.take(), (Hints{"filter_change 1", "filter_change 4"}));
}

TEST_F(FilterTest, MergeKeepsOrderOfSorted) {
  // Every step's result is the filtered subsequence of sorted.
  for (const char16_t* typed : {u"5", u"52", u"5", u"2", u"", u"56", u"5"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(typed)));
    document->set_filter_string(typed);
    std::vector<ContactEntry*> expected;
    for (ContactEntry* e : document->sorted()) {
      if (document->matches(*e)) expected.push_back(e);
    }
    EXPECT_EQ(document->filtered(), expected);
  }
}

class FavoritesTest : public DocumentTest {
 public:
  void put_people() {
    folder->put(u"1.vcf", card("1", "John", "Smith", "Zeta"));
    folder->put(u"2.vcf", card("2", "Anna", "Klein", "Acme"));
    folder->put(u"3.vcf", card("3", "Kim", "Ash", "Mid"));
  }
};

TEST_F(FavoritesTest, FileFormatIsExact) {
  EXPECT_EQ(format_favorites({1245, 1316}), utf16(u"count=2\nf0=1245\nf1=1316\n"));
  EXPECT_EQ(format_favorites({int32_t(0x80000001u)}), utf16(u"count=1\nf0=-2147483647\n"));
  EXPECT_EQ(format_favorites({}), utf16(u"count=0\n"));
}

TEST_F(FavoritesTest, LoadingOddFiles) {
  struct Case {
    const char* name;
    std::string bytes;  // ids: John 1, Anna 2, Kim 3 (the index assigns in file-name order)
    std::vector<std::string> favorites;
  };
  const Case cases[] = {
      {"missing", "", {}},
      {"in file order", utf16(u"count=2\nf0=3\nf1=1\n"), {"Kim Ash", "John Smith"}},
      {"repeated", utf16(u"count=3\nf0=2\nf1=2\nf2=1\n"), {"Anna Klein", "John Smith"}},
      {"gap", utf16(u"count=3\nf0=1\nf2=3\n"), {"John Smith", "Kim Ash"}},
      {"unknown and negative", utf16(u"count=3\nf0=77\nf1=-5\nf2=2\n"), {"Anna Klein"}},
      {"8-bit", "count=2\r\nf0 = 3\r\nf1=2\r\n", {"Anna Klein"}},  // "f0 = 3" has the value "= 3"
      {"8-bit plain", "count=1\nf0=3\n", {"Kim Ash"}},
      {"huge count", utf16(u"count=2147483647\nf0=1\n"), {"John Smith"}},
      {"not a file of ours", "\x01\x02garbage", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    put_people();
    if (std::string(c.name) != "missing") write_file(favorites_file, c.bytes);
    make_document();
    document->load();
    // Straight after loading they are sorted by the load's final sort (last name).
    std::vector<std::string> expected = c.favorites;
    std::vector<ContactEntry*> in_file_order;
    for (const std::string& n : c.favorites) {
      for (ContactEntry* e : document->sorted()) {
        if (to_utf8(e->contact.first_name) + " " + to_utf8(e->contact.last_name) == n) in_file_order.push_back(e);
      }
    }
    std::vector<std::string> got = names_of(document->favorites());
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    for (ContactEntry* e : document->sorted()) {
      bool listed = std::find(in_file_order.begin(), in_file_order.end(), e) != in_file_order.end();
      EXPECT_EQ(e->favorite, listed);
    }
  }
}

TEST_F(FavoritesTest, AddAndRemoveFollowTheSortOrder) {
  put_people();
  start();
  document->set_sorting(2);  // by company: Acme (Anna), Mid (Kim), Zeta (John)
  recorder.take();
  document->add_favorite(id_of("John"));
  document->add_favorite(id_of("Anna"));
  document->add_favorite(id_of("Kim"));
  document->add_favorite(id_of("Kim"));  // already one: nothing
  document->add_favorite(999);           // no such contact: nothing
  EXPECT_EQ(recorder.take(), (Hints{"favorite_add 0 id=1", "favorite_add 0 id=2", "favorite_add 1 id=3"}));
  EXPECT_EQ(read_file(favorites_file), utf16(u"count=3\nf0=2\nf1=3\nf2=1\n"));
  document->remove_favorite(id_of("Kim"));
  document->remove_favorite(id_of("Kim"));
  EXPECT_EQ(recorder.take(), (Hints{"favorite_remove 1 id=3"}));
  EXPECT_EQ(read_file(favorites_file), utf16(u"count=2\nf0=2\nf1=1\n"));
}

TEST_F(FavoritesTest, DeletedContactIsDroppedFromTheFile) {
  put_people();
  write_file(favorites_file, utf16(u"count=3\nf0=1\nf1=2\nf2=42\n"));
  start();
  EXPECT_EQ(document->favorites().size(), 2u);
  folder->erase(u"1.vcf");
  pump();
  EXPECT_EQ(read_file(favorites_file), utf16(u"count=1\nf0=2\n"));
}

TEST_F(FavoritesTest, AnotherProgramsChangesAreKeptAndReported) {
  put_people();
  start();  // sorted by last name: Kim Ash, Anna Klein, John Smith
  // The command-line tool pins Kim while the program runs.
  write_file(favorites_file, format_favorites({int32_t(id_of("Kim"))}));
  // The program's own change goes on top of the file, not over it.
  document->add_favorite(id_of("John"));
  EXPECT_EQ(read_favorites_file(from_utf8(favorites_file)),
            (std::vector<int32_t>{int32_t(id_of("John")), int32_t(id_of("Kim"))}));
  EXPECT_EQ(recorder.take(), (Hints{"favorite_add 0 id=1"}));
  // The file's watch reports the tool's change: Kim joins in sort order.
  folder->favorites_changed();
  pump();
  EXPECT_EQ(recorder.take(), (Hints{"favorite_add 0 id=3"}));
  EXPECT_EQ(names_of(document->favorites()), (std::vector<std::string>{"Kim Ash", "John Smith"}));
  // The tool unpins John and pins Anna; unknown identifiers change nothing.
  write_file(favorites_file, format_favorites({int32_t(id_of("Kim")), int32_t(id_of("Anna")), 99}));
  folder->favorites_changed();
  pump();
  EXPECT_EQ(recorder.take(), (Hints{"favorite_remove 1 id=1", "favorite_add 1 id=2"}));
  // Its own write coming back through the watch changes nothing.
  document->remove_favorite(id_of("Kim"));
  recorder.take();
  folder->favorites_changed();
  pump();
  EXPECT_EQ(recorder.take(), (Hints{}));
  EXPECT_EQ(read_favorites_file(from_utf8(favorites_file)), (std::vector<int32_t>{int32_t(id_of("Anna"))}));
}

TEST_F(FavoritesTest, SaveReplacesTheFileAtomically) {
  put_people();
  start();
  document->add_favorite(id_of("John"));
  const std::string before = read_file(favorites_file);
  // A folder in the file's place makes the save fail: the old file must not
  // have been truncated first, and the favourites stay in memory.
  const std::string blocked = temp_path("blocked");
  std::remove(blocked.c_str());
  write_file(blocked, before);
  ASSERT_TRUE(write_favorites_file(from_utf8(blocked), {7, 8}));
  EXPECT_EQ(read_file(blocked), format_favorites({7, 8}));
  EXPECT_FALSE(write_favorites_file(from_utf8(blocked + "/inside/x.dat"), {1}));
  EXPECT_EQ(read_file(blocked), format_favorites({7, 8}));
  std::remove(blocked.c_str());
  EXPECT_EQ(read_file(favorites_file), before);
}

}  // namespace
}  // namespace teldora::test
