#pragma once
// One frame of a skin's top-level node, as the program would draw it: the
// node built into an element tree through the element factory (the root a
// plain element), the skin loaded for the screen's dpi, the root laid out
// at (0, 0) with the screen size and drawn once over the node's
// "outside_color".

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "ui/element.h"

namespace teldora {

struct ScreenSize {
  int32_t width = 0;
  int32_t height = 0;
  int32_t dpi = 96;
};

// Reads "WxH@DPI" (the "@DPI" part optional, 96 then); false for anything
// else or sizes outside 1..Bitmap16::kMaxSide.
bool parse_screen_size(const std::string& text, ScreenSize& screen_size);

struct RenderedScreen {
  std::unique_ptr<LoadedSkin> skin;
  std::unique_ptr<Element> root;
  RenderSurface frame;
};

// Builds, lays out and draws the node. The element types must be
// registered. Raises NodeNotFoundInSkin when the skin has no such node and
// the element tree's exceptions for unknown types; false in loaded when the
// skin file itself could not be loaded.
RenderedScreen render_screen(const std::u16string& skin_path, const std::u16string& node,
                             const ScreenSize& screen, bool& loaded);

}  // namespace teldora
