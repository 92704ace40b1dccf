#pragma once
// TextStyle: a font and a colour read from a top-level skin node, the looks
// that the contacts rows write their runs in.

#include <string>
#include <string_view>

#include "gfx/font_rep.h"
#include "gfx/rgba.h"

namespace teldora {

class LoadedSkin;

struct TextStyle {
  FontRef font;
  Rgba color{0, 0, 0, 255};
  // The node's name: runs written in the style carry it (RichTextElement's
  // run style), so that the script driver can tell them apart.
  std::u16string name;
};

// The node's "font" and "color" (opaque black by default), named after the
// node. A skin without the node gives the defaults.
TextStyle read_text_style(const LoadedSkin& skin, std::u16string_view node);

}  // namespace teldora
