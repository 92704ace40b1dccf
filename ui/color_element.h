#pragma once
// ColorElement, type "color": fills its rectangle with the colour "color"
// (default black), in RGB565 with the channels truncated; alpha is not
// used. Its children are built but not drawn.

#include "gfx/rgba.h"
#include "ui/element.h"

namespace teldora {

class ColorElement : public Element {
 public:
  ColorElement();
  ~ColorElement() override;

  void load(const LoadedSkin& skin, SkinNode node) override;
  // Fills the rectangle, leaving out what lies under the cover.
  void draw(RenderSurface& target, Point offset) override;
  // The whole rectangle: a fill paints every pixel.
  void add_cover(Point offset, Cover& cover) override;

  Rgba color() const { return m_color; }
  // Marks dirty up when the colour changes.
  void set_color(Rgba color);

 private:
  Rgba m_color{0, 0, 0, 255};
};

}  // namespace teldora
