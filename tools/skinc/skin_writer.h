#pragma once
// The skin writer: a SkinDocument laid out as a binary skin
// (docs/skin-format.md). The layout is canonical: it depends only on the
// content, never on the order of top-level nodes or properties in the
// source, so that writing what the dumper reads back gives the same bytes.

#include <cstdint>
#include <variant>
#include <vector>

#include "tools/skinc/skin_document.h"

namespace teldora::skinc {

std::variant<std::vector<uint8_t>, SourceError> write_skin(const SkinDocument& document);

// The list numbering the writer uses: declared entries first, then the texts
// the nodes use in the order of first use (top-level nodes by name, each
// node's tables in file order and their records by name, then its children).
struct SkinLists {
  std::vector<std::u16string> pictures;
  std::vector<std::u16string> fonts;
  std::vector<std::u16string> strings;
};
SkinLists number_lists(const SkinDocument& document);

}  // namespace teldora::skinc
