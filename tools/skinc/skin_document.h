#pragma once
// The in-memory form of a skin source: what the parser makes from text, what
// the writer lays out into a binary skin, and what the dumper rebuilds from
// one. Values are as stored in the file; pictures, fonts and strings are
// held by their texts and numbered only when the skin is written.

#include <string>
#include <vector>

#include "skin/skin_node.h"

namespace teldora::skinc {

struct SourceProperty {
  SkinTable table = SkinTable::Integers;
  std::u16string name;
  int32_t integer = 0;   // Integers
  std::u16string text;   // Fonts: description; Strings: value; Pictures: picture name
  SkinPointValue point;  // Points
  SkinPictureValue picture;  // Pictures: coordinates and flag (number unused)
  SkinColorValue color;  // Colors
  int line = 0;
};

struct SourceNode {
  std::u16string name;  // top-level nodes only
  std::vector<SourceProperty> properties;
  std::vector<SourceNode> children;
  int line = 0;
};

struct SkinDocument {
  // Entries that take the first numbers of each list, in this order, before
  // the ones the nodes use (numbered by first use).
  std::vector<std::u16string> declared_pictures;
  std::vector<std::u16string> declared_fonts;
  std::vector<std::u16string> declared_strings;
  std::vector<SourceNode> nodes;
};

// A problem in a source, at a line (0 when it belongs to no line).
struct SourceError {
  int line = 0;
  std::string message;
};

}  // namespace teldora::skinc
