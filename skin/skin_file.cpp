#include "skin/skin_file.h"

#include "skin/skin_bytes.h"

namespace teldora {

using namespace skin_format;
using skin_bytes::fits;
using skin_bytes::u16;
using skin_bytes::u32;

namespace {

// In-order walk of the index that gives up (returns false) on an entry that
// lies outside, a name that runs off the image, or more steps than the image
// could hold entries. visit(entry_offset, name_offset) returns false to stop
// with failure.
template <typename Visit>
bool walk_index(const uint8_t* image, uint32_t size, uint32_t root, Visit&& visit) {
  std::vector<uint32_t> stack;
  uint64_t steps = 0;
  const uint64_t most = size / kEntrySize + 1;
  uint32_t e = root;
  while (e != kNone || !stack.empty()) {
    while (e != kNone) {
      if (++steps > most || !fits(size, e, kEntrySize)) return false;
      stack.push_back(e);
      e = u32(image, e + kEntryLess);
    }
    e = stack.back();
    stack.pop_back();
    if (!visit(e, u32(image, e + kEntryName))) return false;
    e = u32(image, e + kEntryGreater);
  }
  return true;
}

}  // namespace

std::optional<SkinFile> SkinFile::open(std::vector<uint8_t> image) {
  if (image.size() < kHeaderSize || image.size() > 0xFFFFFFFFu) return std::nullopt;
  const uint8_t* data = image.data();
  const auto size = static_cast<uint32_t>(image.size());
  for (uint32_t i = 0; i < 4; ++i) {
    if (u16(data, 2 * i) != kMagic[i]) return std::nullopt;
  }
  SkinFile file;
  file.m_root = u32(data, kRootOffset);
  const uint64_t picture_count = u32(data, kPictureCountOffset);
  const uint64_t font_count = u32(data, kFontCountOffset);
  const uint32_t block = u32(data, kStringBlockOffset);
  const uint64_t string_count = u32(data, kStringCountOffset);
  // Every string takes at least its terminator: refuse counts that cannot
  // fit before decoding anything.
  if (block > size || (picture_count + font_count + string_count) * 2 > size - block) {
    return std::nullopt;
  }
  uint32_t at = block;
  auto read_list = [&](uint64_t count, std::vector<std::u16string>& out) {
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
      auto text = skin_bytes::read_string(data, size, at, &at);
      if (!text) return false;
      out.push_back(std::move(*text));
    }
    return true;
  };
  if (!read_list(picture_count, file.m_pictures) || !read_list(font_count, file.m_fonts) ||
      !read_list(string_count, file.m_strings)) {
    return std::nullopt;
  }
  file.m_image = std::move(image);
  if (!file.check_index() || !file.check_trees()) return std::nullopt;
  return file;
}

bool SkinFile::check_index() {
  const uint8_t* data = m_image.data();
  const auto size = static_cast<uint32_t>(m_image.size());
  std::optional<uint32_t> previous;  // name offset of the entry before
  return walk_index(data, size, m_root, [&](uint32_t, uint32_t name) {
    if (!skin_bytes::string_length(data, size, name)) return false;
    if (previous) {
      // This name must order strictly after the previous one.
      const auto before = skin_bytes::read_string(data, size, *previous);
      if (skin_bytes::compare_name(*before, data, size, name) != skin_bytes::Order::Less) {
        return false;
      }
    }
    previous = name;
    return true;
  });
}

bool SkinFile::check_trees() const {
  const uint8_t* data = m_image.data();
  const auto size = static_cast<uint32_t>(m_image.size());
  // Without sharing every node takes at least its head and every link four
  // bytes, so a tree that unfolds into more than size / 4 nodes and links
  // shares or loops beyond anything a skin needs.
  uint64_t budget = size / kChildLinkSize + 1;
  std::vector<std::pair<SkinNode, int>> stack;  // node, depth
  const bool index_ok = walk_index(data, size, m_root, [&](uint32_t entry, uint32_t) {
    const SkinNode top = SkinNode::at(data, size, entry + kEntrySize);
    if (!top) return true;  // absent, not broken
    stack.assign(1, {top, 1});
    while (!stack.empty()) {
      const auto [node, depth] = stack.back();
      stack.pop_back();
      if (budget == 0) return false;
      --budget;
      const size_t children = node.child_count();
      for (size_t i = 0; i < children; ++i) {
        if (budget == 0) return false;
        --budget;
        const SkinNode child = node.child(i);
        if (!child) continue;
        if (depth + 1 > kMaxDepth) return false;
        stack.push_back({child, depth + 1});
      }
    }
    return true;
  });
  return index_ok;
}

SkinNode SkinFile::find_node(std::u16string_view name) const {
  if (m_image.empty()) return {};
  const uint8_t* data = m_image.data();
  const auto size = static_cast<uint32_t>(m_image.size());
  // The index was checked when the image was opened: every entry is inside
  // and the names ascend, so this walk ends. The step bound is a second fence.
  uint32_t e = m_root;
  for (uint64_t steps = 0; e != kNone && steps <= size / kEntrySize; ++steps) {
    if (!fits(size, e, kEntrySize)) return {};
    switch (skin_bytes::compare_name(name, data, size, u32(data, e + kEntryName))) {
      case skin_bytes::Order::Equal: return SkinNode::at(data, size, e + kEntrySize);
      case skin_bytes::Order::Less: e = u32(data, e + kEntryLess); break;
      case skin_bytes::Order::Greater: e = u32(data, e + kEntryGreater); break;
      case skin_bytes::Order::Broken: return {};
    }
  }
  return {};
}

std::vector<SkinFile::Entry> SkinFile::entries() const {
  std::vector<Entry> out;
  if (m_image.empty()) return out;
  const uint8_t* data = m_image.data();
  const auto size = static_cast<uint32_t>(m_image.size());
  walk_index(data, size, m_root, [&](uint32_t entry, uint32_t name) {
    out.push_back({skin_bytes::read_string(data, size, name).value_or(u""), entry,
                   SkinNode::at(data, size, entry + kEntrySize)});
    return true;
  });
  return out;
}

}  // namespace teldora
