/*
 * Reads one node of a skin image in place, without copying its tables. at() does the bounds checks
 * for the head, child list and tables once, and the other methods build on that: lookups by name
 * go through find() to a record index, and the value readers turn an index into a file offset
 * through record(). Names are the exception, since their offsets are not covered by at() and are
 * tested when they are read.
 */
#include "skin/skin_node.h"

#include "skin/skin_bytes.h"

namespace teldora {

using namespace skin_format;
using skin_bytes::fits;
using skin_bytes::u16;
using skin_bytes::u32;

SkinNode SkinNode::at(const uint8_t* image, uint32_t size, uint32_t offset) {
  if (!image || !fits(size, offset, kNodeHeadSize)) return {};
  const uint32_t children = u16(image, offset + kNodeChildCount);
  // child_offset() reads links with no bounds check of its own beyond the index, so the whole list
  // has to fit here.
  if (!fits(size, offset, kNodeHeadSize + uint64_t{children} * kChildLinkSize)) return {};
  // Seven boundaries, in order, the last one inside the image.
  uint16_t previous = 0;
  for (int b = 0; b <= kTableCount; ++b) {
    const uint16_t boundary = u16(image, offset + 2 * b);
    if (boundary < previous) return {};
    previous = boundary;
  }
  // After the loop, previous holds the end of the last table, and with ordered boundaries that
  // covers the earlier tables as well.
  if (!fits(size, offset, previous)) return {};
  return SkinNode(image, size, offset);
}

// Boundary t starts table t and boundary t + 1 ends it, both counted from the node's start. For
// Points (2) they are read at node + 4 and node + 6. The handle must not be null.
uint32_t SkinNode::table_start(SkinTable table) const {
  return u16(m_image, m_offset + 2 * static_cast<uint32_t>(table));
}

uint32_t SkinNode::table_end(SkinTable table) const {
  return u16(m_image, m_offset + 2 * (static_cast<uint32_t>(table) + 1));
}

// The division drops an incomplete last record: a 20-byte table of 8-byte records counts as two.
size_t SkinNode::record_count(SkinTable table) const {
  if (!m_image) return 0;
  return (table_end(table) - table_start(table)) / record_size(table);
}

std::optional<uint32_t> SkinNode::record(SkinTable table, size_t i) const {
  if (i >= record_count(table)) return std::nullopt;
  // The table lies inside the image (checked in at()), so the record does.
  return m_offset + table_start(table) + static_cast<uint32_t>(i) * record_size(table);
}

// Relies on the table being sorted by name, which at() does not verify. In an unsorted table a
// present name may be missed, but the range [lo, hi) shrinks at each step, so the search still
// ends. With five records it probes 2 first, then 1 for a lesser name or 4 for a greater one.
std::optional<size_t> SkinNode::find(SkinTable table, std::u16string_view name) const {
  if (!m_image) return std::nullopt;
  const uint32_t first = m_offset + table_start(table);
  const uint32_t step = record_size(table);
  size_t lo = 0;
  size_t hi = record_count(table);
  while (lo != hi) {
    const size_t mid = (lo + hi) / 2;
    // The name offset counts from the start of the image, unlike the table boundaries, so m_offset
    // is not added to it.
    const uint32_t name_offset = u16(m_image, first + static_cast<uint32_t>(mid) * step);
    switch (skin_bytes::compare_name(name, m_image, m_size, name_offset)) {
      case skin_bytes::Order::Equal: return mid;
      case skin_bytes::Order::Less: hi = mid; break;
      case skin_bytes::Order::Greater: lo = mid + 1; break;
      case skin_bytes::Order::Broken: return std::nullopt;
    }
  }
  return std::nullopt;
}

uint16_t SkinNode::record_name_offset(SkinTable table, size_t i) const {
  const auto at = record(table, i);
  return at ? u16(m_image, *at) : 0;
}

std::optional<std::u16string> SkinNode::record_name(SkinTable table, size_t i) const {
  const auto at = record(table, i);
  if (!at) return std::nullopt;
  return skin_bytes::read_string(m_image, m_size, u16(m_image, *at));
}

int32_t SkinNode::integer_at(size_t i) const {
  const auto at = record(SkinTable::Integers, i);
  // The stored bits are taken as signed, so 0xFFFFFFFF reads as -1.
  return at ? static_cast<int32_t>(u32(m_image, *at + kValueOffset)) : 0;
}

uint32_t SkinNode::font_at(size_t i) const {
  const auto at = record(SkinTable::Fonts, i);
  return at ? u32(m_image, *at + kValueOffset) : 0;
}

SkinPointValue SkinNode::point_at(size_t i) const {
  const auto at = record(SkinTable::Points, i);
  if (!at) return {};
  return {static_cast<int16_t>(u16(m_image, *at + 4)), static_cast<int16_t>(u16(m_image, *at + 6))};
}

uint16_t SkinNode::string_at(size_t i) const {
  const auto at = record(SkinTable::Strings, i);
  return at ? u16(m_image, *at + kStringNumberOffset) : 0;
}

SkinPictureValue SkinNode::picture_at(size_t i) const {
  SkinPictureValue value;
  const auto at = record(SkinTable::Pictures, i);
  if (!at) return value;
  // The last coordinate is read at 2 + 2 * 7 = 16 and ends at 18, where the picture number begins.
  for (uint32_t c = 0; c < 8; ++c) value.coords[c] = u16(m_image, *at + kPictureCoordsOffset + 2 * c);
  value.picture = m_image[*at + kPictureNumberOffset];
  value.flag = m_image[*at + kPictureFlagOffset];
  return value;
}

SkinColorValue SkinNode::color_at(size_t i) const {
  const auto at = record(SkinTable::Colors, i);
  if (!at) return {};
  return {m_image[*at + 4], m_image[*at + 5], m_image[*at + 6]};
}

// An index from find() is in range, so integer_at() cannot fall back to its 0 here. A caller can
// thus tell a stored 0 from a missing name; the other lookups by name work the same way.
std::optional<int32_t> SkinNode::find_int(std::u16string_view name) const {
  const auto i = find(SkinTable::Integers, name);
  return i ? std::optional(integer_at(*i)) : std::nullopt;
}

std::optional<uint32_t> SkinNode::find_font(std::u16string_view name) const {
  const auto i = find(SkinTable::Fonts, name);
  return i ? std::optional(font_at(*i)) : std::nullopt;
}

std::optional<SkinPointValue> SkinNode::find_point(std::u16string_view name) const {
  const auto i = find(SkinTable::Points, name);
  return i ? std::optional(point_at(*i)) : std::nullopt;
}

std::optional<uint16_t> SkinNode::find_string(std::u16string_view name) const {
  const auto i = find(SkinTable::Strings, name);
  return i ? std::optional(string_at(*i)) : std::nullopt;
}

std::optional<SkinPictureValue> SkinNode::find_picture(std::u16string_view name) const {
  const auto i = find(SkinTable::Pictures, name);
  return i ? std::optional(picture_at(*i)) : std::nullopt;
}

std::optional<SkinColorValue> SkinNode::find_color(std::u16string_view name) const {
  const auto i = find(SkinTable::Colors, name);
  return i ? std::optional(color_at(*i)) : std::nullopt;
}

size_t SkinNode::child_count() const {
  return m_image ? u16(m_image, m_offset + kNodeChildCount) : 0;
}

uint32_t SkinNode::child_offset(size_t i) const {
  if (i >= child_count()) return 0;
  return u32(m_image, m_offset + kNodeHeadSize + static_cast<uint32_t>(i) * kChildLinkSize);
}

// A stored link is not trusted: at() checks the target anew, so a bad offset gives a null handle.
// Loops are not noticed here, so a caller that descends relies on SkinFile::open() having refused
// them.
SkinNode SkinNode::child(size_t i) const {
  if (i >= child_count()) return {};
  return at(m_image, m_size, child_offset(i));
}

}  // namespace teldora
