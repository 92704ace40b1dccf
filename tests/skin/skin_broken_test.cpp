// Broken images: every kind of damage is refused by open(), or reads as an
// absent node, record or child; the checker names the broken rule. Nothing
// reads outside the image (the sanitized build runs these under ASan/UBSan).

#include <gtest/gtest.h>

#include <functional>

#include "skin/skin_bytes.h"
#include "skin/skin_check.h"
#include "skin/skin_file.h"
#include "tests/skin/skin_test_util.h"

namespace teldora {
namespace {

using namespace skin_format;
using skin_test::get32;
using skin_test::put16;
using skin_test::put32;

// Damages copies of a valid compiled skin and checks how SkinFile::open and check_skin respond.
// Layout finds offsets in the intact image, each Damage patches a copy with them, and
// read_everything then walks whatever still opens. Further tests cut the image at each possible
// length and build chains of nodes by hand to reach the depth and unfolding limits. Multi-byte
// values are little-endian, and the at() calls here throw if a test computes an offset outside its
// own image.
uint16_t get16(const std::vector<uint8_t>& image, uint32_t at) {
  return static_cast<uint16_t>(image.at(at) | image.at(at + 1) << 8);
}

// Reads everything reachable (every entry, record, name and child) and
// returns how many values were read, so that nothing is optimised away.
size_t read_everything(const SkinFile& skin) {
  size_t reads = 0;
  // A std::function because the lambda calls itself, which it can do only through a variable that
  // already has a type.
  std::function<void(const SkinNode&, int)> visit = [&](const SkinNode& node, int depth) {
    // On failure this returns from the current visit only, so the walk goes no deeper on that
    // branch. ASSERT macros need a function returning void, which is why the count is kept outside
    // the lambda.
    ASSERT_LE(depth, kMaxDepth);
    for (int t = 0; t < kTableCount; ++t) {
      const auto table = static_cast<SkinTable>(t);
      for (size_t i = 0; i < node.record_count(table); ++i) {
        if (const auto name = node.record_name(table, i)) {
          reads += node.find(table, *name).has_value();
        }
        // The index is bounded by the table of the outer loop but is given to all six readers, so
        // shorter tables are also asked for records past their end.
        reads += node.integer_at(i) + node.font_at(i) + node.point_at(i).x + node.string_at(i) +
                 node.picture_at(i).picture + node.color_at(i).red;
      }
      reads += node.find(table, u"zzz").has_value();
    }
    // Children are visited without a check for presence, so an absent node has to report no
    // records and no children.
    for (size_t i = 0; i < node.child_count(); ++i) visit(node.child(i), depth + 1);
  };
  for (const auto& entry : skin.entries()) {
    reads += static_cast<bool>(skin.find_node(entry.name));
    visit(entry.node, 1);
  }
  return reads;
}

// Offsets inside the compiled test skin, found through the reader.
struct Layout {
  std::vector<uint8_t> image;
  uint32_t root = 0;
  uint32_t main = 0;      // node offsets
  uint32_t button = 0;
  uint32_t empty = 0;

  // Only offsets are kept from the reader, so they fit any copy of the image that has the same
  // layout.
  Layout() : image(skin_test::test_skin()) {
    const auto skin = SkinFile::open(image);
    root = get32(image, kRootOffset);
    main = skin->find_node(u"Main").offset();
    button = skin->find_node(u"Main").child(0).offset();
    empty = skin->find_node(u"Empty").offset();
  }
  // File offset of record i of a table of the node at node.
  uint32_t record(uint32_t node, SkinTable table, uint32_t i) const {
    // A node starts with 16-bit table boundaries relative to the node itself, in SkinTable order.
    // With six tables there are seven, at node + 0 to node + 12, the last one marking the end of
    // the last table. Table number 2, for example, has its start stored at node + 4.
    return node + get16(image, node + 2 * static_cast<uint32_t>(table)) + i * record_size(table);
  }
  uint32_t entry_of(uint32_t node) const { return node - kEntrySize; }
};

// Refused means open() returns nothing. MainAbsent means the skin opens and other nodes are found,
// but Main is not. Opens means Main is still found, although the checker objects.
enum class Outcome { Refused, MainAbsent, Opens };

struct Damage {
  const char* what;
  // Receives the layout of the intact image and the copy to damage, so offsets taken from the
  // layout do not depend on earlier writes.
  std::function<void(const Layout&, std::vector<uint8_t>&)> patch;
  Outcome outcome;
  const char* problem;  // part of the checker's message
};

const Damage kDamages[] = {
    {"wrong magic", [](const Layout&, auto& b) { b[6] ^= 1; }, Outcome::Refused, "magic"},
    {"string block past the end",
     [](const Layout&, auto& b) { put32(b, kStringBlockOffset, static_cast<uint32_t>(b.size() + 2)); },
     Outcome::Refused, "string block"},
    {"huge string count", [](const Layout&, auto& b) { put32(b, kStringCountOffset, 0xFFFFFFFF); },
     Outcome::Refused, "string"},
    {"last string unterminated",
     [](const Layout&, auto& b) {
       // The string block becomes the last two bytes of the image and holds a single string. Its
       // one character is 'x', so the image ends where the terminator would have to be. The
       // picture and font counts are zeroed because their names come before the strings in the
       // same block.
       put32(b, kStringBlockOffset, static_cast<uint32_t>(b.size() - 2));
       put32(b, kPictureCountOffset, 0);
       put32(b, kFontCountOffset, 0);
       put32(b, kStringCountOffset, 1);
       put16(b, static_cast<uint32_t>(b.size() - 2), 'x');
     },
     Outcome::Refused, "runs past the end"},
    {"root past the end",
     [](const Layout&, auto& b) { put32(b, kRootOffset, static_cast<uint32_t>(b.size())); },
     Outcome::Refused, "past the end"},
    {"root entry cut by the end",
     [](const Layout&, auto& b) { put32(b, kRootOffset, static_cast<uint32_t>(b.size() - 8)); },
     Outcome::Refused, "past the end"},
    {"entry name past the end",
     [](const Layout& l, auto& b) { put32(b, l.root + kEntryName, static_cast<uint32_t>(b.size())); },
     Outcome::Refused, "not a string"},
    {"index less links to itself",
     [](const Layout& l, auto& b) { put32(b, l.root + kEntryLess, l.root); }, Outcome::Refused,
     "index loops"},
    {"index greater links back to the root",
     [](const Layout& l, auto& b) {
       // Makes a loop of two entries, root to greater and back, where the case before needs only
       // one.
       const uint32_t greater = get32(b, l.root + kEntryGreater);
       put32(b, greater + kEntryGreater, l.root);
     },
     Outcome::Refused, "search tree"},
    {"index names out of order",
     [](const Layout& l, auto& b) {
       // Both names are read before either is written. The links stay as they were, so only the
       // order of the names is broken.
       const uint32_t less = get32(b, l.root + kEntryLess);
       const uint32_t name = get32(b, l.root + kEntryName);
       put32(b, l.root + kEntryName, get32(b, less + kEntryName));
       put32(b, less + kEntryName, name);
     },
     Outcome::Refused, "search tree"},
    {"a node's last boundary past the end",
     [](const Layout& l, auto& b) { put16(b, l.main + 12, 0xFFFC); }, Outcome::MainAbsent,
     "past the end"},
    {"a node's boundaries out of order",
     [](const Layout& l, auto& b) { put16(b, l.main + 4, get16(b, l.main + 2) - 8); },
     Outcome::MainAbsent, "not in order"},
    {"a node's child list runs off the image",
     [](const Layout& l, auto& b) { put16(b, l.main + kNodeChildCount, 0xFFFF); },
     Outcome::MainAbsent, "child list"},
    {"a record name past the end",
     [](const Layout& l, auto& b) { put16(b, l.record(l.main, SkinTable::Integers, 0), 0xFFFE); },
     Outcome::Opens, "not a string"},
    {"a child offset past the end",
     [](const Layout& l, auto& b) { put32(b, l.main + kNodeHeadSize, static_cast<uint32_t>(b.size())); },
     Outcome::Opens, "past the end"},
    {"a child that is its parent",
     [](const Layout& l, auto& b) { put32(b, l.main + kNodeHeadSize + 4, l.main); },
     Outcome::Refused, "loops"},
    {"a grandchild that is the top node",
     [](const Layout& l, auto& b) { put32(b, l.button + kNodeHeadSize, l.main); }, Outcome::Refused,
     "loops"},
    // Rules the reader does not need but the checker holds skins to.
    {"records not sorted",
     [](const Layout& l, auto& b) {
       // Swaps only the names of the first two records and leaves their values, so each name is
       // still valid but the order is not.
       const uint32_t first = l.record(l.main, SkinTable::Integers, 0);
       const uint32_t second = l.record(l.main, SkinTable::Integers, 1);
       const uint16_t name = get16(b, first);
       put16(b, first, get16(b, second));
       put16(b, second, name);
     },
     Outcome::Opens, "not sorted"},
    {"a name twice in one table",
     [](const Layout& l, auto& b) {
       // Names must strictly increase, so two equal neighbours break the same rule as a wrong
       // order and give the same message.
       put16(b, l.record(l.main, SkinTable::Integers, 1), get16(b, l.record(l.main, SkinTable::Integers, 0)));
     },
     Outcome::Opens, "not sorted"},
    {"font number out of range",
     [](const Layout& l, auto& b) { put32(b, l.record(l.main, SkinTable::Fonts, 0) + 4, 2); },
     Outcome::Opens, "font number"},
    {"string number out of range",
     [](const Layout& l, auto& b) { put16(b, l.record(l.main, SkinTable::Strings, 0) + 2, 999); },
     Outcome::Opens, "string number"},
    {"picture number out of range",
     [](const Layout& l, auto& b) { b[l.record(l.main, SkinTable::Pictures, 0) + 18] = 2; },
     Outcome::Opens, "picture number"},
    {"picture corners decrease",
     [](const Layout& l, auto& b) { put16(b, l.record(l.main, SkinTable::Pictures, 0) + 2, 5); },
     Outcome::Opens, "coordinates"},
    {"a table of part records",
     [](const Layout& l, auto& b) { put16(b, l.empty + 12, get16(b, l.empty + 12) + 4); },
     Outcome::Opens, "whole number"},
    {"tables over the head",
     [](const Layout& l, auto& b) { put16(b, l.empty, 0); }, Outcome::Opens, "overlap"},
    {"a misaligned child",
     [](const Layout& l, auto& b) { put32(b, l.main + kNodeHeadSize, get32(b, l.main + kNodeHeadSize) + 2); },
     Outcome::Opens, "aligned"},
};

TEST(SkinBroken, EachDamageIsRefusedOrReadAsAbsentAndNamedByTheChecker) {
  const Layout layout;
  // The intact image must pass first; otherwise a failure below could come from the skin itself
  // and not from the damage.
  ASSERT_TRUE(check_skin(layout.image).ok) << check_skin(layout.image).problem;
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    // A fresh copy for each case, so that damages do not add up.
    std::vector<uint8_t> image = layout.image;
    damage.patch(layout, image);
    const SkinCheckResult check = check_skin(image);
    EXPECT_FALSE(check.ok);
    // Looks for a part of the message only, so its wording can change around that part.
    EXPECT_NE(check.problem.find(damage.problem), std::string::npos) << check.problem;
    const auto skin = SkinFile::open(image);
    EXPECT_EQ(!skin, damage.outcome == Outcome::Refused);
    if (!skin) continue;
    EXPECT_EQ(!skin->find_node(u"Main"), damage.outcome == Outcome::MainAbsent);
    // Whatever was damaged, a skin that opens must still give its other top-level nodes.
    EXPECT_TRUE(skin->find_node(u"ContactsListElement"));
    // The count is not used; the walk itself is the test, as a read outside the image shows up in
    // a sanitized build.
    read_everything(*skin);
  }
}

TEST(SkinBroken, DamagedRecordsAndChildrenReadAsAbsentBesideIntactOnes) {
  const Layout layout;
  {
    auto image = layout.image;
    // Capitals sort before small letters in ordinal order, so "Grow" is the first integer record
    // of Main.
    put16(image, layout.record(layout.main, SkinTable::Integers, 0), 0xFFFE);  // "Grow"
    const auto skin = SkinFile::open(image);
    ASSERT_TRUE(skin);
    const SkinNode main = skin->find_node(u"Main");
    EXPECT_FALSE(main.record_name(SkinTable::Integers, 0));
    EXPECT_EQ(main.find_point(u"border_min"), (SkinPointValue{-3, 7}));
  }
  {
    auto image = layout.image;
    // The offset lies inside the image, but the four bytes left there cannot hold a node's head.
    put32(image, layout.main + kNodeHeadSize, static_cast<uint32_t>(image.size() - 4));
    const auto skin = SkinFile::open(image);
    ASSERT_TRUE(skin);
    const SkinNode main = skin->find_node(u"Main");
    // The damaged child keeps its place in the count, so the intact one is still number 1 and not
    // moved up to 0.
    EXPECT_EQ(main.child_count(), 2u);
    EXPECT_FALSE(main.child(0));
    EXPECT_EQ(main.child(1).find_int(u"only_int"), 42);
  }
}

TEST(SkinBroken, EveryTruncationIsRefusedOrReadsTheSameOrAbsent) {
  const Layout layout;
  const auto full = SkinFile::open(layout.image);
  for (size_t length = 0; length < layout.image.size(); ++length) {
    SCOPED_TRACE(length);
    // A vector of its own, not a view into the full image, so that a read past the cut leaves the
    // allocation and can be detected.
    const std::vector<uint8_t> prefix(layout.image.begin(), layout.image.begin() + length);
    const auto skin = SkinFile::open(prefix);
    if (length < kHeaderSize) {
      // Only the header length is a firm limit for the reader; longer prefixes may open or not.
      // The checker below has to refuse all of them.
      EXPECT_FALSE(skin);
    }
    EXPECT_FALSE(check_skin(prefix).ok);
    if (!skin) continue;
    read_everything(*skin);
    for (const auto& entry : skin->entries()) {
      if (!entry.node) continue;
      const SkinNode whole = full->find_node(entry.name);
      for (int t = 0; t < kTableCount; ++t) {
        // A node that is present must have all its records. One that the cut has shortened must
        // read as absent, not as a node with smaller tables.
        EXPECT_EQ(entry.node.record_count(static_cast<SkinTable>(t)),
                  whole.record_count(static_cast<SkinTable>(t)));
      }
    }
  }
}

// A hand-made image: one top-level node "N" whose tree is a chain of levels
// nodes, each linking links times to the next.
std::vector<uint8_t> chain_image(int levels, int links) {
  // Room for the header, for "N" with its terminator in four bytes, and for one index entry. The
  // zero fill supplies the terminator and every header field that is not set below.
  std::vector<uint8_t> b(kHeaderSize + 4 + kEntrySize, 0);
  for (uint32_t i = 0; i < 4; ++i) put16(b, 2 * i, kMagic[i]);
  put32(b, kStringBlockOffset, kHeaderSize);
  put16(b, kHeaderSize, 'N');
  const uint32_t entry = kHeaderSize + 4;
  put32(b, kRootOffset, entry);
  // With no link on either side this entry is the whole index.
  put32(b, entry + kEntryLess, kNone);
  put32(b, entry + kEntryGreater, kNone);
  put32(b, entry + kEntryName, kHeaderSize);
  for (int level = 0; level < levels; ++level) {
    // The first node starts right behind the index entry, and each later one where the previous
    // node ended.
    const uint32_t at = static_cast<uint32_t>(b.size());
    // The last level has no children, which ends the chain.
    const int count = level + 1 < levels ? links : 0;
    const uint32_t head = kNodeHeadSize + 4 * count;
    b.resize(at + head, 0);
    // All seven boundaries have the same value, so the six tables are empty and the node ends
    // right after its child list.
    for (int t = 0; t <= kTableCount; ++t) put16(b, at + 2 * t, head);
    put16(b, at + kNodeChildCount, count);
    // Every link leads to the same next node, at + head. Two links thus double the paths at each
    // level, though the image grows by just one node.
    for (int i = 0; i < count; ++i) put32(b, at + kNodeHeadSize + 4 * i, at + head);
  }
  return b;
}

TEST(SkinBroken, DeepOrExplodingTreesAreRefused) {
  // Four levels with two links unfold into 1 + 2 + 4 + 8 = 15 visits. Forty levels are still a
  // small image, but walking each path would not end in useful time, so the refusal must come
  // without a full walk.
  const struct {
    int levels, links;
    bool opens;
  } cases[] = {
      {kMaxDepth, 1, true},       // as deep as allowed
      {kMaxDepth + 1, 1, false},  // one deeper
      {4, 2, true},               // a little sharing unfolds into little
      {40, 2, false},             // 2^40 paths
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, " << c.links << " links");
    const auto image = chain_image(c.levels, c.links);
    const auto skin = SkinFile::open(image);
    EXPECT_EQ(static_cast<bool>(skin), c.opens);
    EXPECT_EQ(check_skin(image).ok, c.opens) << check_skin(image).problem;
    if (skin) read_everything(*skin);
  }
}

}  // namespace
}  // namespace teldora
