// The skin compiler and dumper: errors with their lines, the rules of the
// written layout, and the round trip compile -> dump -> compile.

#include <gtest/gtest.h>

#include <random>

#include "platform/utf.h"
#include "skin/skin_check.h"
#include "skin/skin_file.h"
#include "tests/skin/skin_test_util.h"
#include "tools/skinc/skin_dumper.h"

namespace teldora {
namespace {

using namespace skinc;
using skin_test::compile;

// Error of source through parser and writer, or none.
std::optional<SourceError> error_of(std::string_view source) {
  // The writer runs only on a document the parser accepted, so a source with faults in both stages
  // reports the parser's one.
  auto parsed = parse_skin_source(source);
  if (auto* e = std::get_if<SourceError>(&parsed)) return *e;
  auto written = write_skin(std::get<SkinDocument>(parsed));
  if (auto* e = std::get_if<SourceError>(&written)) return *e;
  return std::nullopt;
}

// Each case fixes the exact line but only a part of the message, so wording around that part may
// change. Where the expected line is 0, as for the limit on property names, the error belongs to
// no line of the text.
TEST(SkinCompiler, ErrorsNameTheirLine) {
  std::string big = "node Big {\n";
  for (int i = 0; i < 16400; ++i) big += "child { }\n";
  big += "}\n";
  std::string names = "node Names {\n";
  // The names have to differ, or the duplicate check would answer first. p0 to p8199 make 39,890
  // characters, which is 79,780 bytes at two bytes each, against a limit of 65,536.
  for (int i = 0; i < 8200; ++i) names += "int p" + std::to_string(i) + " = 1\n";
  names += "}\n";
  std::string deep = "node Deep {\n";
  for (int i = 0; i < 100; ++i) deep += "child {\n";
  deep += std::string(100, '}') + "}\n";
  const struct {
    std::string source;
    int line;
    const char* message;
  } cases[] = {
      {"node A {\n  integer x = 1\n}\n", 2, "unknown property type 'integer'"},
      {"node A {\n  int x = 12a\n}\n", 2, "bad number"},
      {"node A {\n  int x = 4294967296\n}\n", 2, "bad number"},
      {"node A {\n  int x = 2147483648\n}\n", 2, "bad number"},
      {"node A {\n  point p = (1, 40000)\n}\n", 2, "bad number"},
      {"node A {\n  color c = (1, 2, 256)\n}\n", 2, "bad number"},
      {"node A {\n  color c = #12345G\n}\n", 2, "bad colour"},
      {"node A {\n  int x = 1\n  int x = 2\n}\n", 3, "duplicate name \"x\""},
      {"node A {\n  child button {\n    string type = \"text\"\n  }\n}\n", 3, "duplicate name \"type\""},
      {"node A { }\nnode A { }\n", 2, "a second top-level node"},
      {"node A {\n  string s = \"open\n}\n", 2, "string not closed"},
      {"node A {\n  string s = \"\\q\"\n}\n", 2, "unknown escape"},
      {"node A {\n  picture p = \"x\" (0, 0) (5, 0) (4, 0) (9, 0)\n}\n", 2, "must not decrease"},
      {"node A {\n  int x = 1\n", 3, "expected a property type"},
      {"child { }\n", 1, "expected 'node'"},
      {big, 1, "node too large"},
      {names, 0, "property names take more than 64 KiB"},
      {deep, 101, "nest more than 100"},
  };
  for (const auto& c : cases) {
    // The generated sources run up to thousands of lines, so the trace shows just enough of the
    // start to tell the cases apart.
    SCOPED_TRACE(c.source.substr(0, 60));
    const auto error = error_of(c.source);
    // A source that compiles against expectation ends the test here, because the lines below
    // dereference the error.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, c.line);
    EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
  }
  // Exactly at the limits is fine: depth 100, int32 and int16 ends.
  std::string nest = "node Deep {\n";
  // One child fewer than in the failing case: 99 children and the node itself make exactly 100
  // levels.
  for (int i = 0; i < 99; ++i) nest += "child {\n";
  nest += std::string(99, '}') + "}\n";
  EXPECT_FALSE(error_of(nest));
  // 0x7FFFFFFF is 2147483647, one below the value the table above rejects. The line also shows
  // that several properties may share a line without separators.
  EXPECT_FALSE(error_of("node A { int a = -2147483648 int b = 0x7FFFFFFF point p = (-32768, 32767) }"));
}

// The two sources differ in the order of nodes, of properties and of a child among properties, and
// in how the colour is written: (1, 2, 3) and #010203 are the same value.
TEST(SkinCompiler, LayoutIsCanonicalAndObeysTheRules) {
  // The same content in another order gives the same bytes.
  const auto a = compile(
      "node B { int y = 2 int x = 1 child { string s = \"t\" } }\n"
      "node A { color c = (1, 2, 3) string s = \"t\" }\n");
  const auto b = compile(
      "// the other way round\n"
      "node A { string s = \"t\" color c = #010203 }\n"
      "node B { int x = 1 child { string s = \"t\" } int y = 2 }\n");
  EXPECT_EQ(a, b);
  EXPECT_TRUE(check_skin(a).ok) << check_skin(a).problem;
  const auto skin = SkinFile::open(a);
  EXPECT_EQ(skin->strings(), (std::vector<std::u16string>{u"t"}));  // shared
  // Property names lie right after the header, every node on 4 bytes.
  const SkinNode node = skin->find_node(u"B");
  // 0x10000 is 64 KiB, the same bound that the property names error in ErrorsNameTheirLine guards.
  EXPECT_LT(node.record_name_offset(SkinTable::Integers, 0), 0x10000u);
  EXPECT_EQ(node.offset() % 4, 0u);
  EXPECT_EQ(node.child(0).offset() % 4, 0u);
}

// The expected bytes come from the build's own run of the compiler, so this also shows that
// compiling in memory and compiling in the build agree.
TEST(SkinCompiler, TestSkinRoundTripsByteForByte) {
  const auto bytes = skin_test::test_skin();
  ASSERT_TRUE(check_skin(bytes).ok);
  const auto skin = SkinFile::open(bytes);
  const std::string text = format_skin_source(document_from_skin(*skin));
  EXPECT_EQ(compile(text), bytes);
}

// "pic" is used but not declared, so it follows the declared "unused". The second "b" is kept
// although one entry would serve both properties: a declared list is taken as written, duplicates
// included.
TEST(SkinCompiler, DeclaredListsKeepTheirOrderThroughADump) {
  // Unused and reordered entries survive as declarations.
  const auto bytes = compile(
      "picture \"unused\" string \"b\" string \"a\" string \"b\"\n"
      "node N { string x = \"a\" string y = \"b\" picture p = \"pic\" (0, 0) (0, 0) (1, 1) (1, 1) }\n");
  const auto skin = SkinFile::open(bytes);
  EXPECT_EQ(skin->picture_names(), (std::vector<std::u16string>{u"unused", u"pic"}));
  EXPECT_EQ(skin->strings(), (std::vector<std::u16string>{u"b", u"a", u"b"}));
  const std::string text = format_skin_source(document_from_skin(*skin));
  EXPECT_NE(text.find("picture \"unused\""), std::string::npos);
  EXPECT_EQ(compile(text), bytes);
  // Without declarations a dump declares nothing.
  const auto plain = compile("node N { string x = \"a\" }\n");
  // A property is dumped with its name between the type and the value, so searching for the type
  // directly followed by the text finds declarations only.
  EXPECT_EQ(format_skin_source(document_from_skin(*SkinFile::open(plain))).find("string \"a\""), std::string::npos);
}

// Random documents: every one compiles into a skin the checker accepts, its
// dump compiles to the same bytes, and its content reads back.
std::u16string random_name(std::mt19937& rng) {
  // Quotes, the backslash, the line break and characters outside ASCII are here to make the dumper
  // escape and the parser undo it. Names may also come out empty.
  static const char16_t alphabet[] = u"abAB_#:-0 \u00E9\u4E2D\"\\\n";
  std::u16string name;
  const int length = std::uniform_int_distribution<int>(0, 6)(rng);
  // std::size counts the closing zero too: 16 units, of which indexes 0 to 14 are drawn.
  for (int i = 0; i < length; ++i) name.push_back(alphabet[rng() % (std::size(alphabet) - 1)]);
  if (rng() % 16 == 0) name.push_back(0xD800);  // an unpaired surrogate
  return name;
}

// Gives a node without a name; the caller names the top-level ones, and children stay unnamed.
// Properties and children are random in number, but the result has to be valid, since the test
// expects every document to compile.
SourceNode random_node(std::mt19937& rng, int depth) {
  SourceNode node;
  std::set<std::pair<int, std::u16string>> seen;
  const int count = std::uniform_int_distribution<int>(0, 12)(rng);
  for (int i = 0; i < count; ++i) {
    SourceProperty p;
    // Six tables, as many as the switch in RandomDocumentsRoundTrip reads back. A new table needs
    // both places extended.
    p.table = static_cast<SkinTable>(rng() % 6);
    p.name = random_name(rng);
    // A repeated name in one table would be refused by the compiler, so it is dropped and count is
    // only an upper bound. The same name in two tables is kept on purpose as valid input.
    if (!seen.insert({static_cast<int>(p.table), p.name}).second) continue;
    // Every value field is filled whatever the table is; the read-back compares only those that
    // belong to the table.
    p.integer = static_cast<int32_t>(rng());
    p.text = random_name(rng);
    p.point = {static_cast<int16_t>(rng()), static_cast<int16_t>(rng())};
    uint16_t c = 0;
    for (auto& coord : p.picture.coords) coord = c, c = static_cast<uint16_t>(c + rng() % 50);
    // The points become (0, 0), (10, 7), (20, 14) and (30, 21), rising on both axes as the "must
    // not decrease" rule demands.
    for (int k = 0; k < 4; ++k) p.picture.coords[2 * k] = static_cast<uint16_t>(10 * k), p.picture.coords[2 * k + 1] = static_cast<uint16_t>(7 * k);
    p.picture.flag = static_cast<uint8_t>(rng() % 3);
    p.color = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    node.properties.push_back(std::move(p));
  }
  // The top-level call passes depth 1, so the tree ends at four levels, far below the limit of
  // 100.
  if (depth < 4) {
    const int children = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int i = 0; i < children; ++i) node.children.push_back(random_node(rng, depth + 1));
  }
  return node;
}

TEST(SkinCompiler, RandomDocumentsRoundTrip) {
  // The fixed seed makes a failing round repeat on the same standard library. Another library may
  // draw other documents, because the standard leaves the algorithm of uniform_int_distribution
  // open.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    SkinDocument document;
    std::set<std::u16string> names;
    const int count = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < count; ++i) {
      SourceNode node = random_node(rng, 1);
      node.name = random_name(rng);
      // The set takes a copy of the name before the node is moved away. Nodes with a name already
      // used are dropped, as the compiler refuses a second one.
      if (names.insert(node.name).second) document.nodes.push_back(std::move(node));
    }
    auto written = write_skin(document);
    // The document goes straight to the writer; the parser comes in only when the dump is compiled
    // below.
    ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(written));
    const auto bytes = std::get<std::vector<uint8_t>>(written);
    ASSERT_TRUE(check_skin(bytes).ok) << check_skin(bytes).problem;
    const auto skin = SkinFile::open(bytes);
    ASSERT_TRUE(skin);
    const std::string text = format_skin_source(document_from_skin(*skin));
    ASSERT_EQ(compile(text), bytes) << text;
    // Every property reads back by name with its value.
    for (const SourceNode& node : document.nodes) {
      const SkinNode read = skin->find_node(node.name);
      ASSERT_TRUE(read);
      for (const SourceProperty& p : node.properties) {
        // The lookup needs the table as well as the name, because one node may use a name in
        // several tables.
        const auto i = read.find(p.table, p.name);
        ASSERT_TRUE(i) << to_utf8(p.name);
        switch (p.table) {
          case SkinTable::Integers: EXPECT_EQ(read.integer_at(*i), p.integer); break;
          // The property holds an index into a list shared by the whole skin. Using at() turns an
          // index beyond the list into an exception instead of a stray read.
          case SkinTable::Fonts: EXPECT_EQ(skin->font_descriptions().at(read.font_at(*i)), p.text); break;
          case SkinTable::Points: EXPECT_EQ(read.point_at(*i), p.point); break;
          case SkinTable::Strings: EXPECT_EQ(skin->strings().at(read.string_at(*i)), p.text); break;
          case SkinTable::Pictures:
            EXPECT_EQ(skin->picture_names().at(read.picture_at(*i).picture), p.text);
            EXPECT_EQ(read.picture_at(*i).flag, p.picture.flag);
            break;
          case SkinTable::Colors: EXPECT_EQ(read.color_at(*i), p.color); break;
        }
      }
      // Only the number of children is compared here; what they contain is covered by the byte
      // comparison of the recompiled dump.
      EXPECT_EQ(read.child_count(), node.children.size());
    }
  }
}

}  // namespace
}  // namespace teldora
