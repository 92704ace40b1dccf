// The reader on skins the compiler wrote: top-level lookups, the six tables,
// children and the string block.

#include "skin/skin_file.h"
#include "skin/skin_image_read.h"

#include <gtest/gtest.h>

#include "tests/skin/skin_test_util.h"

namespace teldora {
namespace {

using skin_test::compile;

// Opens skins compiled from source text and checks what the reader returns for names that exist
// and for near misses. The fixture opens the shared test skin and looks up Main, and a failure in
// its SetUp keeps the test body from running. Integers, points and colours come straight from a
// node, while fonts, strings and pictures come as numbers into the lists of the SkinFile. Other
// tests compile small sources of their own to fix the numbering, the table sizes and the shape of
// the index. The last test covers reading the image from disk.
class TestSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = SkinFile::open(skin_test::test_skin());
    ASSERT_TRUE(opened);
    m_skin = std::move(*opened);
    m_main = m_skin.find_node(u"Main");
    ASSERT_TRUE(m_main);
  }
  SkinFile m_skin;
  SkinNode m_main;
};

TEST_F(TestSkin, TopLevelLookupIsExactAndOrdinal) {
  // The misses differ from a real name by letter case, a missing last letter, a trailing blank or
  // an extra letter, so a search that compares only a prefix fails here.
  const struct {
    std::u16string_view name;
    bool found;
  } cases[] = {
      {u"Main", true},  {u"Empty", true},       {u"OnlyType", true},
      {u"Menu Item Disabled", true},            {u"ContactsListElement", true},
      {u"main", false}, {u"Mai", false},        {u"Main ", false},
      {u"", false},     {u"ContactsListElementX", false}, {u"Zzz", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(static_cast<bool>(m_skin.find_node(c.name)), c.found);
  }
  // Equals the number of names found above, so the skin has no further top-level nodes.
  EXPECT_EQ(m_skin.entries().size(), 5u);
}

TEST_F(TestSkin, IntegerLookupsAreExactNamesInTheirOwnTable) {
  // Names that are prefixes of each other or differ only in case sit close together in the sorted
  // table, where an inexact comparison would return the neighbour's value.
  const struct {
    std::u16string_view name;
    std::optional<int32_t> value;
  } cases[] = {
      {u"grow", 7},          // a prefix of "grow_min", stored beside it
      {u"grow_min", 2},
      {u"Grow", 9},          // differs only in letter case
      {u"GROW", std::nullopt},
      {u"gro", std::nullopt},
      {u"grow_", std::nullopt},
      {u"cache_alpha", -1},
      {u"cache", 1},
      {u"id", std::nullopt},  // a string, not seen by the integer reader
      {u"font", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    // Compares optionals, so an absent name is not the same as a value of zero.
    EXPECT_EQ(m_main.find_int(c.name), c.value);
  }
}

TEST_F(TestSkin, EveryTableReadsItsRecords) {
  EXPECT_EQ(m_main.find_point(u"border_min"), (SkinPointValue{-3, 7}));
  EXPECT_EQ(m_main.find_point(u"design_size"), (SkinPointValue{240, 320}));
  EXPECT_EQ(m_main.find_color(u"outside_color"), (SkinColorValue{10, 20, 30}));
  const auto font = m_main.find_font(u"font");
  ASSERT_TRUE(font);
  // The node stores only the font's number; the description is in the list of the file.
  EXPECT_EQ(m_skin.font_descriptions().at(*font), u"11 0 0 0 DejaVu Sans");
  const auto id = m_main.find_string(u"id");
  ASSERT_TRUE(id);
  EXPECT_EQ(m_skin.strings().at(*id), u"main");
  const auto picture = m_main.find_picture(u"highlight");
  ASSERT_TRUE(picture);
  // Four x, y pairs, none smaller than the one before it.
  const uint16_t coords[8] = {0, 0, 2, 2, 62, 34, 64, 36};
  EXPECT_TRUE(std::equal(coords, coords + 8, picture->coords));
  EXPECT_EQ(picture->flag, 1);
  EXPECT_EQ(m_skin.picture_names().at(picture->picture), u"test/row");
  EXPECT_EQ(m_main.find_picture(u"src")->flag, 0);
}

TEST_F(TestSkin, StringsAreSharedAndNumberedAfterPicturesAndFonts) {
  // "OK" appears in two nodes but once in the list.
  const SkinNode menu = m_skin.find_node(u"Menu Item Disabled");
  const SkinNode button = m_main.child(0);
  ASSERT_TRUE(menu && button);
  // Compares the numbers, not the texts: both nodes must refer to the same entry of the list.
  EXPECT_EQ(menu.find_string(u"text"), button.find_string(u"text"));
  EXPECT_EQ(std::count(m_skin.strings().begin(), m_skin.strings().end(), u"OK"), 1);
  // Names beyond ASCII, empty names and escapes survive.
  EXPECT_EQ(m_skin.strings().at(*menu.find_string(u"\u00FCmlaut")), u"\u00FCber \"quoted\"\n");
  // An empty name is an ordinary name here and finds its own record.
  EXPECT_EQ(m_skin.strings().at(*menu.find_string(u"")), u"empty name");
}

TEST(SkinFile, StringNumberZeroIsTheFirstValueAfterPicturesAndFonts) {
  // Two picture names and one font precede "zero" in the block, yet string numbers start at 0
  // behind them. "p0" is not declared as a string, so as the value of c it is added after "one"
  // and gets number 2, although a picture has the same name.
  const auto skin = SkinFile::open(compile(
      "picture \"p0\" picture \"p1\" font \"9 0 0 0 F\" string \"zero\" string \"one\"\n"
      "node N { string a = \"zero\" string b = \"one\" string c = \"p0\" }\n"));
  ASSERT_TRUE(skin);
  const SkinNode node = skin->find_node(u"N");
  EXPECT_EQ(node.find_string(u"a"), 0);
  EXPECT_EQ(node.find_string(u"b"), 1);
  EXPECT_EQ(node.find_string(u"c"), 2);  // a string value, not the picture name
  EXPECT_EQ(skin->picture_names(), (std::vector<std::u16string>{u"p0", u"p1"}));
  EXPECT_EQ(skin->font_descriptions(), (std::vector<std::u16string>{u"9 0 0 0 F"}));
  EXPECT_EQ(skin->strings(), (std::vector<std::u16string>{u"zero", u"one", u"p0"}));
}

TEST_F(TestSkin, ChildrenInListOrder) {
  ASSERT_EQ(m_main.child_count(), 2u);
  const SkinNode button = m_main.child(0);
  EXPECT_EQ(m_skin.strings().at(*button.find_string(u"type")), u"button");
  ASSERT_EQ(button.child_count(), 2u);
  EXPECT_EQ(m_skin.strings().at(*button.child(0).find_string(u"id")), u"#normal");
  EXPECT_EQ(m_skin.strings().at(*button.child(1).find_string(u"id")), u"#text");
  EXPECT_EQ(m_main.child(1).find_int(u"only_int"), 42);
  EXPECT_FALSE(m_main.child(1).find_string(u"type"));
  // An index equal to the count gives an absent node, so callers can test the result.
  EXPECT_FALSE(m_main.child(2));  // past the list
  EXPECT_EQ(button.child(0).child_count(), 0u);
}

TEST_F(TestSkin, EmptyTablesFindNothing) {
  const SkinNode only_type = m_skin.find_node(u"OnlyType");
  ASSERT_TRUE(only_type);
  EXPECT_EQ(only_type.record_count(SkinTable::Integers), 0u);
  EXPECT_EQ(only_type.record_count(SkinTable::Points), 0u);
  EXPECT_EQ(only_type.record_count(SkinTable::Strings), 1u);
  // The name exists, but as a string; a lookup does not go on to other tables.
  EXPECT_FALSE(only_type.find_int(u"type"));
  EXPECT_FALSE(only_type.find_string(u"typ"));
  EXPECT_TRUE(only_type.find_string(u"type"));
  const SkinNode empty = m_skin.find_node(u"Empty");
  for (int t = 0; t < skin_format::kTableCount; ++t) {
    EXPECT_EQ(empty.record_count(static_cast<SkinTable>(t)), 0u);
  }
  // With no records, even the empty name is not found, unlike in the node that has a record of
  // that name.
  EXPECT_FALSE(empty.find_string(u""));
}

TEST(SkinFile, WithoutTopLevelNodesEveryLookupFails) {
  const auto bytes = compile("// nothing\n");
  // A source without nodes still compiles to a valid image, whose root link says that there is no
  // index. Opening it succeeds and only the lookups fail.
  EXPECT_EQ(skin_test::get32(bytes, skin_format::kRootOffset), skin_format::kNone);
  const auto skin = SkinFile::open(bytes);
  ASSERT_TRUE(skin);
  EXPECT_FALSE(skin->find_node(u""));
  EXPECT_FALSE(skin->find_node(u"Main"));
  EXPECT_TRUE(skin->entries().empty());
}

TEST(SkinFile, BinarySearchFindsEveryRecordOfLargeTables) {
  // Tables of 1 to 40 records: each name is found, and names between and
  // around them are not.
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    std::string source = "node N {\n";
    // Every name has three digits, so ordinal order equals numeric order, and the step of two
    // leaves an unused name between neighbours. For n = 3 the names are k100, k102 and k104.
    for (int i = 0; i < n; ++i) source += "int k" + std::to_string(100 + 2 * i) + " = " + std::to_string(i) + "\n";
    source += "}\n";
    const auto skin = SkinFile::open(compile(source));
    ASSERT_TRUE(skin);
    const SkinNode node = skin->find_node(u"N");
    for (int i = 0; i < n; ++i) {
      auto name = [](int k) {
        std::string s = "k" + std::to_string(k);
        return std::u16string(s.begin(), s.end());
      };
      EXPECT_EQ(node.find_int(name(100 + 2 * i)), i);
      EXPECT_FALSE(node.find_int(name(101 + 2 * i)));
      // For i = 0 this asks for k99, which in ordinal order comes after all the k1 names, not
      // before them.
      EXPECT_FALSE(node.find_int(name(99 + 2 * i)));
    }
  }
}

TEST(SkinFile, BalancedIndexFindsEveryTopLevelNode) {
  std::string source;
  // The numbers are not padded, so the order of the source is not the order of the names: n10
  // sorts before n2.
  for (int i = 0; i < 100; ++i) source += "node n" + std::to_string(i) + " { int i = " + std::to_string(i) + " }\n";
  const auto skin = SkinFile::open(compile(source));
  ASSERT_TRUE(skin);
  for (int i = 0; i < 100; ++i) {
    std::string name = "n" + std::to_string(i);
    const SkinNode node = skin->find_node(std::u16string(name.begin(), name.end()));
    ASSERT_TRUE(node) << name;
    EXPECT_EQ(node.find_int(u"i"), i);
  }
  // Sorts right after n10, of which it is an extension, so the search ends between existing
  // entries.
  EXPECT_FALSE(skin->find_node(u"n100"));
}

TEST(SkinFile, HandlesSurviveMovingTheFile) {
  auto skin = SkinFile::open(skin_test::test_skin());
  ASSERT_TRUE(skin);
  const SkinNode main = skin->find_node(u"Main");
  // The node handle was taken before the move and must still read the same data, and must equal
  // one looked up in the new owner.
  SkinFile moved = std::move(*skin);
  EXPECT_EQ(main.find_int(u"grow"), 7);
  EXPECT_EQ(moved.find_node(u"Main"), main);
}

}  // namespace
}  // namespace teldora

namespace teldora {
namespace {

TEST(SkinImageRead, ReadsTheWholeFileOrNothing) {
  const std::string path = std::string(TELDORA_SKIN_CORPUS_DIR) + "/test.skin";
  const SkinImageRead read = read_skin_image(std::u16string(path.begin(), path.end()));
  EXPECT_TRUE(read.complete);
  // Compared with a separate read of the same file, so a short or altered result would show.
  EXPECT_EQ(read.bytes, skin_test::read_bytes(path));
  const SkinImageRead missing = read_skin_image(u"/nonexistent/folder/none.skin");
  EXPECT_TRUE(missing.bytes.empty());
  // A failed read leaves no bytes, and open() refuses an empty image, so a missing file ends as a
  // skin that does not open.
  EXPECT_FALSE(SkinFile::open(missing.bytes));
}

}  // namespace
}  // namespace teldora
