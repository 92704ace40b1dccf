#pragma once
// SkinNode: a handle of one node inside a loaded skin image. It is a small
// value (the image's address and size and the node's offset) and reads the
// node in place: property tables by binary search, children by offset.
//
// A handle is valid while the image it points into lives unchanged (in
// practice: while elements load from the skin; never across a skin change).
// A handle is either null or names a node whose head and tables lie inside
// the image; every read checks its bounds, so a broken record reads as
// absent and never outside the image.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "skin/skin_format.h"

namespace teldora {

using skin_format::SkinTable;

// The stored values, as in the file (unscaled, numbers not resolved).
struct SkinPointValue {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const SkinPointValue&) const = default;
};

struct SkinPictureValue {
  uint16_t coords[8] = {};  // x0, y0, x1, y1, x2, y2, x3, y3
  uint8_t picture = 0;      // picture number
  uint8_t flag = 0;
  bool operator==(const SkinPictureValue&) const = default;
};

struct SkinColorValue {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const SkinColorValue&) const = default;
};

class SkinNode {
 public:
  SkinNode() = default;  // the null handle

  // The node at offset of the image, or the null handle when its head,
  // child list or tables do not lie inside the image or its table
  // boundaries are not in order.
  static SkinNode at(const uint8_t* image, uint32_t size, uint32_t offset);

  explicit operator bool() const { return m_image != nullptr; }
  bool is_null() const { return m_image == nullptr; }
  // Offset of the node from the start of the file (0 for the null handle).
  uint32_t offset() const { return m_offset; }

  // Records in a table: (end - start) / record size; 0 for the null handle.
  size_t record_count(SkinTable table) const;
  // The index of the record named exactly name in that table (binary search
  // with ordinal comparison), or none. A record whose name does not lie in
  // the image ends the search with none.
  std::optional<size_t> find(SkinTable table, std::u16string_view name) const;
  // The name of record i, or none when i is out of range or the name runs
  // off the image.
  std::optional<std::u16string> record_name(SkinTable table, size_t i) const;
  // Offset of the name of record i (0 when i is out of range).
  uint16_t record_name_offset(SkinTable table, size_t i) const;

  // Record values by index; all-zero values when i is out of range.
  int32_t integer_at(size_t i) const;
  uint32_t font_at(size_t i) const;
  SkinPointValue point_at(size_t i) const;
  uint16_t string_at(size_t i) const;
  SkinPictureValue picture_at(size_t i) const;
  SkinColorValue color_at(size_t i) const;

  // Lookups by name: the stored value, or none when the name is not in the
  // table of that type.
  std::optional<int32_t> find_int(std::u16string_view name) const;
  std::optional<uint32_t> find_font(std::u16string_view name) const;
  std::optional<SkinPointValue> find_point(std::u16string_view name) const;
  std::optional<uint16_t> find_string(std::u16string_view name) const;
  std::optional<SkinPictureValue> find_picture(std::u16string_view name) const;
  std::optional<SkinColorValue> find_color(std::u16string_view name) const;

  // Children in list order. child(i) is null when i is out of range or the
  // stored offset does not name a readable node.
  size_t child_count() const;
  SkinNode child(size_t i) const;
  // The stored offset of child i (0 when i is out of range).
  uint32_t child_offset(size_t i) const;

  bool operator==(const SkinNode& other) const {
    return m_image == other.m_image && m_offset == other.m_offset;
  }

 private:
  SkinNode(const uint8_t* image, uint32_t size, uint32_t offset)
      : m_image(image), m_size(size), m_offset(offset) {}
  // File offset of record i of a table, or none.
  std::optional<uint32_t> record(SkinTable table, size_t i) const;
  uint32_t table_start(SkinTable table) const;
  uint32_t table_end(SkinTable table) const;

  const uint8_t* m_image = nullptr;
  uint32_t m_size = 0;
  uint32_t m_offset = 0;
};

}  // namespace teldora
