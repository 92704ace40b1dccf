#pragma once
// The skin source parser: readable text (docs/skin-source.md) into a
// SkinDocument.

#include <optional>
#include <string_view>
#include <variant>

#include "tools/skinc/skin_document.h"

namespace teldora::skinc {

// The document written in text (UTF-8), or the first error with its line.
std::variant<SkinDocument, SourceError> parse_skin_source(std::string_view text);

}  // namespace teldora::skinc
