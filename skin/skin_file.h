#pragma once
// SkinFile: one binary skin image, kept unchanged in memory and read in
// place. Opening it checks what every later read relies on and refuses the
// image when that is broken: the header, the string block (picture names,
// font descriptions, string values) and the top-level index (entries inside
// the image, names terminated and in strictly ascending order, so the index
// cannot loop). It also walks every node tree once and refuses an image whose
// child lists loop, nest deeper than skin_format::kMaxDepth, or unfold into
// more nodes than the image could hold without sharing, so that building
// elements from any node always ends. Nodes and records whose own offsets
// point outside are not refused: they read as absent (see SkinNode).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/skin_node.h"

namespace teldora {

class SkinFile {
 public:
  SkinFile() = default;  // no skin
  SkinFile(SkinFile&&) noexcept = default;
  SkinFile& operator=(SkinFile&&) noexcept = default;
  SkinFile(const SkinFile&) = delete;
  SkinFile& operator=(const SkinFile&) = delete;

  // The skin in image, or none when the image is not a readable skin. The
  // bytes are moved into the result; their address does not change when the
  // SkinFile is moved, so node handles survive a move.
  static std::optional<SkinFile> open(std::vector<uint8_t> image);

  bool is_loaded() const { return !m_image.empty(); }
  const std::vector<uint8_t>& image() const { return m_image; }

  // The top-level node of that name (ordinal comparison), or null when the
  // index has no such entry or its node does not lie inside the image.
  SkinNode find_node(std::u16string_view name) const;

  struct Entry {
    std::u16string name;
    uint32_t entry_offset;  // of the index entry; its node is 12 bytes on
    SkinNode node;          // null when the node is not readable
  };
  // Every top-level entry in name order.
  std::vector<Entry> entries() const;

  // The string block, decoded once when the image was opened.
  const std::vector<std::u16string>& picture_names() const { return m_pictures; }
  const std::vector<std::u16string>& font_descriptions() const { return m_fonts; }
  const std::vector<std::u16string>& strings() const { return m_strings; }

 private:
  bool check_index();
  bool check_trees() const;

  std::vector<uint8_t> m_image;
  uint32_t m_root = 0;
  std::vector<std::u16string> m_pictures;
  std::vector<std::u16string> m_fonts;
  std::vector<std::u16string> m_strings;
};

}  // namespace teldora
