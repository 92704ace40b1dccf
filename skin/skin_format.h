#pragma once
// The byte layout of a binary skin file: the numbers that the reader, the
// checker and the skin compiler share. docs/skin-format.md describes the
// layout in full.

#include <cstddef>
#include <cstdint>

namespace teldora::skin_format {

// All numbers are little-endian; every offset is from the start of the file
// unless it says otherwise.

inline constexpr uint32_t kHeaderSize = 92;
// The magic: four UTF-16LE code units at offset 0.
inline constexpr uint16_t kMagic[4] = {0x0421, 0x043A, 0x0438, 0x043D};
inline constexpr uint32_t kMagicSize = 8;
// Bytes 8..71 are free for the writer; the reader never looks at them.
inline constexpr uint32_t kWriterNoteOffset = 8;
inline constexpr uint32_t kWriterNoteSize = 64;
inline constexpr uint32_t kRootOffset = 72;
inline constexpr uint32_t kPictureCountOffset = 76;
inline constexpr uint32_t kFontCountOffset = 80;
inline constexpr uint32_t kStringBlockOffset = 84;
inline constexpr uint32_t kStringCountOffset = 88;

// "No entry" in the index links and in the root field.
inline constexpr uint32_t kNone = 0xFFFFFFFF;

// Index entry: less (u32), greater (u32), name offset (u32), then the node.
inline constexpr uint32_t kEntryLess = 0;
inline constexpr uint32_t kEntryGreater = 4;
inline constexpr uint32_t kEntryName = 8;
inline constexpr uint32_t kEntrySize = 12;

// Node head: seven u16 table boundaries (from the node's start), the u16
// child count, then child_count u32 child offsets.
inline constexpr uint32_t kNodeHeadSize = 16;
inline constexpr uint32_t kNodeChildCount = 14;
inline constexpr uint32_t kChildLinkSize = 4;

// The six property tables, in the order of their boundaries in the head.
enum class SkinTable : int { Integers = 0, Fonts, Points, Strings, Pictures, Colors };
inline constexpr int kTableCount = 6;

// Record sizes, by table. Every record starts with the u16 offset of its
// name, so property names lie within the first 64 KiB of the file.
inline constexpr uint32_t kRecordSize[kTableCount] = {8, 8, 8, 4, 20, 8};

inline constexpr uint32_t record_size(SkinTable table) {
  return kRecordSize[static_cast<int>(table)];
}

// Integer and font records: u32 value at 4. Point: i16 x at 4, i16 y at 6.
// String: u16 string number at 2. Picture: eight u16 coordinates at 2..16,
// u8 picture number at 18, u8 flag at 19. Colour: u8 red, green, blue at
// 4, 5, 6.
inline constexpr uint32_t kValueOffset = 4;
inline constexpr uint32_t kStringNumberOffset = 2;
inline constexpr uint32_t kPictureCoordsOffset = 2;
inline constexpr uint32_t kPictureNumberOffset = 18;
inline constexpr uint32_t kPictureFlagOffset = 19;

// Every table of a node ends within this many bytes of the node's start.
inline constexpr uint32_t kMaxNodeSpan = 0xFFFF;
// Property names must start below this offset.
inline constexpr uint32_t kPropertyNameLimit = 0x10000;
// Node trees nest at most this deep (a top-level node is depth 1). Deeper
// trees, and child lists that loop, make the file unreadable.
inline constexpr int kMaxDepth = 100;

}  // namespace teldora::skin_format
