#pragma once
// ImageElement, type "image": one picture of the skin ("src") stretched
// over the element's rectangle as a nine-part picture (corners kept, edges
// and centre repeated). "alpha" chooses the alpha operation (a plain copy
// without it); "grow" makes the picture's size the element's least size.
// The image's own children are built but not drawn.

#include <memory>

#include "gfx/picture_ref.h"
#include "gfx/span_op.h"
#include "ui/element.h"

namespace teldora {

class ImageElement : public Element {
 public:
  ImageElement();
  ~ImageElement() override;

  void load(const LoadedSkin& skin, SkinNode node) override;
  // Draws the picture unless it lies wholly under the cover.
  void draw(RenderSurface& target, Point offset) override;
  // Nothing: the picture's own children are not drawn, and whether the
  // picture paints every pixel is not known here.
  void add_cover(Point offset, Cover& cover) override;
  void measure_x(MeasurePair& pair) override;
  void measure_y(MeasurePair& pair) override;

  // Nothing when it is the same picture; otherwise invalidates measures up
  // when grow is set, else marks dirty up.
  void set_picture(const PictureRef& picture);
  const PictureRef& picture() const { return m_picture; }
  bool grow() const { return m_grow; }
  void set_grow(bool grow) { m_grow = grow; }
  // Null for the plain copy.
  const SpanOp* blit_op() const { return m_blit_op.get(); }

 private:
  // The picture's size in screen pixels: its division's outer extent.
  Point picture_size() const;

  PictureRef m_picture;
  std::unique_ptr<SpanOp> m_blit_op;
  bool m_grow = false;
};

}  // namespace teldora
