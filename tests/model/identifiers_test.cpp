// Identifiers and favourites that survive a lost or damaged index, and
// favorites.dat files that claim more than they hold.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "model/contact_index.h"
#include "model/favorites_file.h"
#include "model_fixture.h"
#include "platform/fs.h"

namespace teldora::test {
namespace {

TEST(ContactIndex, DamagedLinesNeverMakeTwoKeysShareAnIdentifier) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<uint32_t> expected;  // the identifiers the keys Ua, Ub, Uc, Unew get
  };
  const Case cases[] = {
      // The top of the range is refused: Ua gets a new identifier instead of
      // making the counter wrap onto Ub's.
      {"top identifier", "next 3\n1 Ub\n2 Uc\n4294967295 Ua\n", {3, 1, 2, 4}},
      {"range spent", "4294967294 Ua\n1 Ub\n3 Uc\n", {4294967294u, 1, 3, 2}},
      {"counter at the end", "next 4294967295\n1 Ua\n", {1, 2, 3, 4}},
      {"counter beyond the range", "next 99999999999\n5 Ua\n", {5, 6, 7, 8}},
      {"counter behind the lines", "next 2\n10 Ua\n", {10, 11, 12, 13}},
      {"zero and junk", "0 Ua\n-3 Ub\n7x Uc\n4 \n", {1, 2, 3, 4}},
      {"key twice", "3 Ua\n7 Ua\n", {3, 8, 9, 10}},
      {"lost", "", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactIndex index;
    index.parse(c.text);
    std::vector<uint32_t> got;
    for (const char* key : {"Ua", "Ub", "Uc", "Unew"}) got.push_back(index.assign(key));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(std::set<uint32_t>(got.begin(), got.end()).size(), got.size());
    // What it writes reads back to the same table.
    ContactIndex again;
    again.parse(index.format());
    for (const char* key : {"Ua", "Ub", "Uc", "Unew"}) EXPECT_EQ(again.find(key), index.find(key)) << key;
    EXPECT_EQ(again.next(), index.next());
  }
}

class FavoriteIdentityTest : public DocumentTest {
 public:
  // Starts a Document over these cards and this index, as after a restart
  // (favorites.dat and its records stay on disk).
  void restart(const std::vector<std::pair<std::u16string, std::string>>& cards, const std::string& index) {
    if (document) document->remove_listener(&recorder);
    document.reset();
    pending_folder = std::make_unique<MemoryContactFolder>();
    pending_calls = std::make_unique<MemoryCallLog>();
    folder = pending_folder.get();
    calls = pending_calls.get();
    for (const auto& [name, bytes] : cards) folder->put(name, bytes);
    folder->index = index;
    start();
  }
};

TEST_F(FavoriteIdentityTest, AFavouriteNeverLandsOnSomeoneElse) {
  const std::vector<std::pair<std::u16string, std::string>> people = {
      {u"1.vcf", card("1", "John", "Smith")}, {u"2.vcf", card("2", "Anna", "Klein")}, {u"3.vcf", card("3", "Kim", "Ash")}};
  struct Case {
    const char* name;
    std::string index;  // the book's index at the restart ("" when lost)
    bool kim_deleted;
    std::vector<std::string> favorites;
  };
  const Case cases[] = {
      // A new card that sorts first takes identifier 1, and every other card
      // moves up one: identifier 3 now is Anna.
      {"index lost", "", false, {"Kim Ash"}},
      {"Kim's line damaged", "teldora-contact-ids 1\nnext 4\n1 U1\n2 U2\n3x U3\n", false, {"Kim Ash"}},
      {"index lost, Kim deleted", "", true, {}},
      {"intact", "keep", false, {"Kim Ash"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    restart(people, "");
    document->add_favorite(id_of("Kim"));
    const std::string index = folder->index;
    std::vector<std::pair<std::u16string, std::string>> now = people;
    now.insert(now.begin(), {u"0.vcf", card("0", "Zed", "Zulu")});
    if (c.kim_deleted) now.pop_back();
    restart(now, std::string(c.index) == "keep" ? index : c.index);
    EXPECT_EQ(names_of(document->favorites()), c.favorites);
    // The next save writes what was loaded, under the card's identifier now.
    document->add_favorite(id_of("Zed"));
    std::vector<int32_t> expected;
    for (ContactEntry* e : document->favorites()) {
      if (to_utf8(e->contact.first_name) != "Zed") expected.push_back(int32_t(e->contact.id));
    }
    expected.push_back(int32_t(id_of("Zed")));
    std::vector<int32_t> on_disk = read_favorites_file(from_utf8(favorites_file)).value_or(std::vector<int32_t>{-1});
    std::sort(on_disk.begin(), on_disk.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(on_disk, expected);
  }
}

TEST_F(FavoriteIdentityTest, FavouritesOfAnEarlierVersionAreTakenAsTheyStand) {
  // No records beside the file: nothing to check them against.
  write_file(favorites_file, format_favorites({2}));
  restart({{u"1.vcf", card("1", "John", "Smith")}, {u"2.vcf", card("2", "Anna", "Klein")}}, "");
  EXPECT_EQ(names_of(document->favorites()), (std::vector<std::string>{"Anna Klein"}));
  // The first save records them.
  document->add_favorite(id_of("John"));
  EXPECT_NE(read_file(favorites_file + ".keys").find("\n2 U2\n"), std::string::npos);
}

TEST(FavoritesFile, CostsWhatItHoldsNotWhatItClaims) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::vector<int32_t>> ids;  // none: refused
  };
  const Case cases[] = {
      {"far key", utf16(u"count=2147483647\nf2147483646=3\nf0=1\n"), std::vector<int32_t>{1, 3}},
      {"key at the top", utf16(u"count=2147483647\nf2147483647=5\nf1=2\n"), std::vector<int32_t>{2}},
      {"keys beyond count", utf16(u"count=1\nf0=1\nf1=2\n"), std::vector<int32_t>{1}},
      {"negative count", utf16(u"count=-4\nf0=1\n"), std::vector<int32_t>{}},
      {"not the writer's spelling", utf16(u"count=3\nf01=4\nf+1=5\nf2=6\n"), std::vector<int32_t>{6}},
      {"empty", "", std::vector<int32_t>{}},
      {"no count: not a favourites file", "\x01\x02garbage", std::nullopt},
      {"too large", "count=1\nf0=1\n" + std::string(9u << 20, ' '), std::nullopt},
  };
  const std::string path = temp_path("odd-favorites.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path, c.bytes);
    EXPECT_EQ(read_favorites_file(from_utf8(path)), c.ids);
  }
  std::remove(path.c_str());
  EXPECT_EQ(read_favorites_file(from_utf8(path)), std::vector<int32_t>{});  // missing
}

TEST_F(FavoriteIdentityTest, ASaveNeverWipesAFileItCouldNotRead) {
  for (const std::string& bytes : {std::string("\x01\x02 not ours"), "count=1\nf0=2\n" + std::string(9u << 20, ' ')}) {
    SCOPED_TRACE(bytes.substr(0, 10));
    TearDown();
    SetUp();
    write_file(favorites_file, bytes);
    restart({{u"1.vcf", card("1", "John", "Smith")}, {u"2.vcf", card("2", "Anna", "Klein")}}, "");
    EXPECT_TRUE(document->favorites().empty());
    document->add_favorite(id_of("John"));
    EXPECT_TRUE(read_file(favorites_file) == bytes);
    // The pin holds for this run.
    EXPECT_EQ(names_of(document->favorites()), (std::vector<std::string>{"John Smith"}));
  }
}

TEST_F(FavoriteIdentityTest, SaveReplacesTheFileInsteadOfRewritingIt) {
  restart({{u"1.vcf", card("1", "John", "Smith")}, {u"2.vcf", card("2", "Anna", "Klein")}}, "");
  document->add_favorite(id_of("John"));
  const std::string before = read_file(favorites_file);
  // A reader that opened the old file keeps reading the old file: the save
  // made a new one and renamed it into place, it did not truncate this one.
  const int reader = ::open(favorites_file.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  const auto old_stamp = fs::stamp(from_utf8(favorites_file));
  document->add_favorite(id_of("Anna"));
  std::string seen(before.size() + 64, '\0');
  seen.resize(size_t(::pread(reader, seen.data(), seen.size(), 0)));
  ::close(reader);
  EXPECT_EQ(seen, before);
  EXPECT_NE(fs::stamp(from_utf8(favorites_file))->inode, old_stamp->inode);
  EXPECT_EQ(read_favorites_file(from_utf8(favorites_file)).value_or(std::vector<int32_t>{}).size(), 2u);
}

}  // namespace
}  // namespace teldora::test
