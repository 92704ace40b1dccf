/*
 * Loads one skin picture with its blit operation and paints it over the element's rectangle. load
 * fills the picture, the operation and the grow flag, which draw and the two measure methods read
 * later. set_picture swaps the picture afterwards.
 */
#include "ui/image_element.h"

#include <algorithm>

#include "gfx/alpha_op.h"
#include "gfx/copy_op.h"
#include "gfx/loaded_skin.h"
#include "ui/cover.h"

namespace teldora {

ImageElement::ImageElement() = default;
ImageElement::~ImageElement() = default;

void ImageElement::load(const LoadedSkin& skin, SkinNode node) {
  Element::load(skin, node);
  m_picture = skin.get_picture(node, u"src", PictureRef());
  const int32_t alpha = skin.get_int(node, u"alpha", -1);
  if (alpha != -1) m_blit_op = make_alpha_op(alpha);
  m_grow = skin.get_int(node, u"grow", 0) != 0;
}

void ImageElement::add_cover(Point, Cover&) {}

void ImageElement::draw(RenderSurface& target, Point offset) {
  // A picture paints inside its rectangle only.
  if (covered(target, offset, size())) return;
  static const CopyOp copy;
  const SpanOp& op = m_blit_op ? *m_blit_op : static_cast<const SpanOp&>(copy);
  m_picture.draw(target, offset, size(), op);
}

Point ImageElement::picture_size() const {
  // p0 is the picture's origin in the bitmap; p3 its far corner.
  return m_picture.p3 - m_picture.p0;
}

void ImageElement::measure_x(MeasurePair& pair) {
  Element::measure_x(pair);
  if (m_grow) {
    // Both values are raised, never lowered: a picture 32 wide turns a natural width of 20 and a
    // minimum of 0 into 32 each, while a natural width of 50 stays.
    const int32_t w = picture_size().x;
    pair.natural = std::max(pair.natural, w);
    pair.minimum = std::max(pair.minimum, w);
  }
}

void ImageElement::measure_y(MeasurePair& pair) {
  Element::measure_y(pair);
  if (m_grow) {
    const int32_t h = picture_size().y;
    pair.natural = std::max(pair.natural, h);
    pair.minimum = std::max(pair.minimum, h);
  }
}

void ImageElement::set_picture(const PictureRef& picture) {
  // The corners are compared as well as the bitmap, since two parts of one bitmap are different
  // pictures. An equal reference costs no layout or repaint.
  if (picture.picture == m_picture.picture && picture.p0 == m_picture.p0 &&
      picture.p1 == m_picture.p1 && picture.p2 == m_picture.p2 &&
      picture.p3 == m_picture.p3 && picture.shift == m_picture.shift &&
      picture.flag == m_picture.flag)
    return;
  m_picture = picture;
  if (m_grow) {
    invalidate_measures_up();
  } else {
    mark_dirty_up();
  }
}

}  // namespace teldora
