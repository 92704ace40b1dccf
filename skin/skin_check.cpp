/*
 * Walks a skin image from the header down and gives back the first broken rule as a sentence, or
 * an empty string when none was found. The steps depend on one another: the string block supplies
 * the counts against which picture, font and string numbers are later held, and the index walk
 * collects the top-level nodes where the recursive node check starts. An image that passes is then
 * opened once through SkinFile, which measures how far shared subtrees unfold.
 */
#include "skin/skin_check.h"

#include <set>
#include <vector>

#include "skin/skin_bytes.h"
#include "skin/skin_file.h"
#include "skin/skin_node.h"

namespace teldora {

using namespace skin_format;
using skin_bytes::fits;
using skin_bytes::u16;
using skin_bytes::u32;

namespace {

const char* const kTableNames[kTableCount] = {"integer", "font", "point",
                                              "string",  "picture", "colour"};

// The image is borrowed, so the caller's bytes must outlive the checker. The collected top-level
// nodes and the set of finished nodes are not reset, so one object serves one run.
class Checker {
 public:
  Checker(const uint8_t* image, uint32_t size) : m_image(image), m_size(size) {}

  std::string run();

 private:
  std::string check_strings();
  std::string check_index();
  std::string check_node(uint32_t offset, int depth);
  std::string check_table(const SkinNode& node, SkinTable table);
  std::string at_node(uint32_t offset, const std::string& what) const {
    return "node at " + std::to_string(offset) + ": " + what;
  }

  const uint8_t* m_image;
  uint32_t m_size;
  uint32_t m_picture_count = 0;
  uint32_t m_font_count = 0;
  uint32_t m_string_count = 0;
  std::vector<uint32_t> m_top_nodes;
  std::set<uint32_t> m_done;      // nodes checked already (shared subtrees)
  std::set<uint32_t> m_ancestors;  // nodes on the current path
};

std::string Checker::run() {
  if (m_size < kHeaderSize) return "the file is shorter than the 92-byte header";
  for (uint32_t i = 0; i < 4; ++i) {
    if (u16(m_image, 2 * i) != kMagic[i]) return "the file does not begin with the skin magic";
  }
  if (auto problem = check_strings(); !problem.empty()) return problem;
  if (auto problem = check_index(); !problem.empty()) return problem;
  for (uint32_t node : m_top_nodes) {
    if (auto problem = check_node(node, 1); !problem.empty()) return problem;
  }
  return {};
}

std::string Checker::check_strings() {
  m_picture_count = u32(m_image, kPictureCountOffset);
  m_font_count = u32(m_image, kFontCountOffset);
  m_string_count = u32(m_image, kStringCountOffset);
  const uint32_t block = u32(m_image, kStringBlockOffset);
  if (block % 2) return "the string block starts at an odd offset";
  if (block > m_size) return "the string block starts past the end of the file";
  const uint64_t total = uint64_t{m_picture_count} + m_font_count + m_string_count;
  uint32_t at = block;
  for (uint64_t i = 0; i < total; ++i) {
    // Each string needs at least a two-byte terminator, so a count that cannot fit fails at string
    // 0 instead of after a long loop. With 100 bytes left, 51 strings are refused because 102 >
    // 100.
    if (total * 2 > m_size - block || !skin_bytes::read_string(m_image, m_size, at, &at)) {
      return "string " + std::to_string(i) + " of the string block runs past the end of the file";
    }
  }
  return {};
}

std::string Checker::check_index() {
  const uint32_t root = u32(m_image, kRootOffset);
  std::vector<uint32_t> stack;
  std::optional<std::u16string> previous;
  uint32_t e = root;
  while (e != kNone || !stack.empty()) {
    while (e != kNone) {
      // An entry taken so far is either on the stack or already in m_top_nodes, so the sum counts
      // the visits. A 1200-byte file allows 100; a link followed after 101 visits is reported.
      if (stack.size() + m_top_nodes.size() > m_size / kEntrySize) {
        return "the top-level index loops";
      }
      if (e % 4) return "index entry at " + std::to_string(e) + " is not 4-byte aligned";
      if (!fits(m_size, e, kEntrySize)) {
        return "index entry at " + std::to_string(e) + " lies past the end of the file";
      }
      stack.push_back(e);
      e = u32(m_image, e + kEntryLess);
    }
    e = stack.back();
    stack.pop_back();
    const uint32_t name_offset = u32(m_image, e + kEntryName);
    auto name = name_offset % 2 ? std::nullopt
                                : skin_bytes::read_string(m_image, m_size, name_offset);
    if (!name) return "the name of index entry at " + std::to_string(e) + " is not a string";
    // An in-order walk must yield strictly ascending names, so a repeated name, comparing Equal,
    // fails here too.
    if (previous &&
        skin_bytes::compare_name(*previous, m_image, m_size, name_offset) != skin_bytes::Order::Less) {
      return "the top-level index is not a search tree of unique names (at entry " +
             std::to_string(e) + ")";
    }
    previous = std::move(name);
    m_top_nodes.push_back(e + kEntrySize);
    e = u32(m_image, e + kEntryGreater);
  }
  return {};
}

std::string Checker::check_table(const SkinNode& node, SkinTable table) {
  const int t = static_cast<int>(table);
  const uint32_t start = u16(m_image, node.offset() + 2 * t);
  const uint32_t end = u16(m_image, node.offset() + 2 * (t + 1));
  const std::string which = std::string("the ") + kTableNames[t] + " table";
  // check_node() has already made sure that end is not below start. The remainder matters because
  // record_count() rounds down: 20 bytes of 8-byte records would read as two, leaving 4 bytes
  // unnoticed.
  if ((end - start) % record_size(table)) {
    return at_node(node.offset(), which + " is not a whole number of records");
  }
  std::optional<std::u16string> previous;
  for (size_t i = 0; i < node.record_count(table); ++i) {
    const uint16_t name_offset = node.record_name_offset(table, i);
    auto name = name_offset % 2 ? std::nullopt : node.record_name(table, i);
    if (!name) return at_node(node.offset(), which + " has a record whose name is not a string");
    // SkinNode::find() searches by halving, so a name out of order could be present and still be
    // missed.
    if (previous && skin_bytes::compare_name(*previous, m_image, m_size, name_offset) !=
                        skin_bytes::Order::Less) {
      return at_node(node.offset(), which + " is not sorted by name or has a name twice");
    }
    previous = std::move(name);
    switch (table) {
      case SkinTable::Fonts:
        if (node.font_at(i) >= m_font_count) return at_node(node.offset(), "a font number is out of range");
        break;
      case SkinTable::Strings:
        if (node.string_at(i) >= m_string_count) return at_node(node.offset(), "a string number is out of range");
        break;
      case SkinTable::Pictures: {
        const SkinPictureValue p = node.picture_at(i);
        if (p.picture >= m_picture_count) return at_node(node.offset(), "a picture number is out of range");
        // Axis 0 compares the x values at 0, 2, 4, 6 and axis 1 the y values at 1, 3, 5, 7.
        // Neighbours may be equal but must not decrease.
        for (int axis = 0; axis < 2; ++axis) {
          for (int k = 0; k < 3; ++k) {
            if (p.coords[2 * k + axis] > p.coords[2 * (k + 1) + axis]) {
              return at_node(node.offset(), "picture coordinates are not in order");
            }
          }
        }
        break;
      }
      default: break;
    }
  }
  return {};
}

std::string Checker::check_node(uint32_t offset, int depth) {
  // Top-level nodes come in at depth 1, so 100 passes and 101 stops, which also bounds the
  // recursion.
  if (depth > kMaxDepth) return at_node(offset, "nodes nest too deep");
  if (m_ancestors.count(offset)) return at_node(offset, "a child list loops back to an ancestor");
  // A node met again off its own path is shared, not looping, and its subtree has already passed.
  if (m_done.count(offset)) return {};
  if (offset % 4) return at_node(offset, "not 4-byte aligned");
  if (!fits(m_size, offset, kNodeHeadSize)) return at_node(offset, "lies past the end of the file");
  const uint32_t children = u16(m_image, offset + kNodeChildCount);
  const uint64_t head_end = kNodeHeadSize + uint64_t{children} * kChildLinkSize;
  if (!fits(m_size, offset, head_end)) return at_node(offset, "the child list runs past the end of the file");
  uint32_t previous = 0;
  for (int b = 0; b <= kTableCount; ++b) {
    const uint32_t boundary = u16(m_image, offset + 2 * b);
    if (boundary < previous) return at_node(offset, "table boundaries are not in order");
    previous = boundary;
  }
  // Three children make the head 16 + 3 * 4 = 28 bytes long, so the first table may start at 28
  // but not before.
  if (u16(m_image, offset) < head_end) return at_node(offset, "the tables overlap the node's head");
  if (!fits(m_size, offset, previous)) return at_node(offset, "a table runs past the end of the file");
  const SkinNode node = SkinNode::at(m_image, m_size, offset);
  for (int t = 0; t < kTableCount; ++t) {
    if (auto problem = check_table(node, static_cast<SkinTable>(t)); !problem.empty()) return problem;
  }
  m_ancestors.insert(offset);
  for (size_t i = 0; i < children; ++i) {
    // The stored offset is followed directly, because child() would turn an unreadable child into
    // a null handle and its problem would go unreported.
    if (auto problem = check_node(node.child_offset(i), depth + 1); !problem.empty()) return problem;
  }
  // The node leaves the path here, so that a later sibling can link to it without being taken for
  // a loop.
  m_ancestors.erase(offset);
  m_done.insert(offset);
  return {};
}

}  // namespace

SkinCheckResult check_skin(std::span<const uint8_t> image) {
  // This must come before the cast, which would keep only the low 32 bits of a larger size.
  if (image.size() > 0xFFFFFFFFu) return {false, "the file is larger than 4 GiB"};
  Checker checker(image.data(), static_cast<uint32_t>(image.size()));
  std::string problem = checker.run();
  // The checker visits a shared node once, while open() counts it each time it is reached. A chain
  // of 30 nodes, each linking twice to the next, is 30 visits here but over a billion unfolded.
  if (problem.empty() && !SkinFile::open(std::vector<uint8_t>(image.begin(), image.end()))) {
    // Sharing beyond what the file could hold unshared.
    problem = "the node trees unfold into more nodes than the file holds";
  }
  return {problem.empty(), problem};
}

}  // namespace teldora
