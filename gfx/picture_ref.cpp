/*
 * Binds nine-part points to a shared picture and passes drawing on to it. Construction replaces a
 * null picture with the placeholder.
 */
#include "gfx/picture_ref.h"

#include <utility>

namespace teldora {

PictureRef::PictureRef() : picture(placeholder_picture()) {}

PictureRef::PictureRef(std::shared_ptr<Picture> picture_, Point p0_, Point p1_, Point p2_,
                       Point p3_, int32_t shift_, bool flag_)
    : p0(p0_), p1(p1_), p2(p2_), p3(p3_), picture(std::move(picture_)), shift(shift_),
      flag(flag_) {
  if (!picture) picture = placeholder_picture();
}

PictureRef PictureRef::whole(std::shared_ptr<Picture> picture) {
  // Read before the move below empties picture; null gives a zero size, so all points are (0, 0).
  const Point size = picture ? picture->size() : Point{};
  return PictureRef(std::move(picture), {0, 0}, {0, 0}, size, size, 0, false);
}

void PictureRef::draw(RenderSurface& target, Point position, Point size, const SpanOp& op) const {
  if (picture) picture->draw(target, position, size, op, p0, p1, p2, p3, shift);
}

}  // namespace teldora
