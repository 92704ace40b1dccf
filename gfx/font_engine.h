#pragma once
// The process-wide font rasterizer that fonts are made with: FreeType with
// fontconfig unless one was set (tests set the headless box font before any
// font is made).

#include <memory>

#include "platform/font_rasterizer.h"

namespace teldora {

FontRasterizer& font_rasterizer();

// Replaces the rasterizer. Fonts made before keep working with the engine
// they were made with; new fonts come from this one.
void set_font_rasterizer(std::unique_ptr<FontRasterizer> rasterizer);

}  // namespace teldora
