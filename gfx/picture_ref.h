#pragma once
// A nine-part rectangle of a shared picture, freely copied. The points are
// in picture pixels already multiplied by 2^shift (the skin's scale): the
// corners are [p0, p1) and [p2, p3) on each axis, the middle [p1, p2) is
// tiled. The default has all points (0, 0), shift 0, flag false and the
// placeholder picture.

#include <memory>

#include "gfx/picture.h"
#include "gfx/point.h"

namespace teldora {

struct PictureRef {
  Point p0;
  Point p1;
  Point p2;
  Point p3;
  std::shared_ptr<Picture> picture;
  int32_t shift = 0;
  bool flag = false;

  PictureRef();
  PictureRef(std::shared_ptr<Picture> picture, Point p0, Point p1, Point p2, Point p3,
             int32_t shift, bool flag);

  // Covers the whole picture: p0 = p1 = (0, 0), p2 = p3 = its size.
  static PictureRef whole(std::shared_ptr<Picture> picture);

  // Draws the picture into [position, position + size) through op's shifted
  // and wrapped spans, clipped to target's clipping rectangle.
  void draw(RenderSurface& target, Point position, Point size, const SpanOp& op) const;
};

}  // namespace teldora
