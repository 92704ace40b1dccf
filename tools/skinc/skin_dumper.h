#pragma once
// The skin dumper: a binary skin back into a SkinDocument and into source
// text, such that writing the text's document gives the same content (and,
// for a skin the writer made, the same bytes).

#include <string>

#include "skin/skin_file.h"
#include "tools/skinc/skin_document.h"

namespace teldora::skinc {

// The document a valid skin holds (check_skin accepts it). Unused or
// reordered list entries become declarations, so numbering is kept.
SkinDocument document_from_skin(const SkinFile& skin);

// The source text (UTF-8) of a document.
std::string format_skin_source(const SkinDocument& document);

}  // namespace teldora::skinc
