#pragma once
// A loaded bitmap with the name it was loaded under, shared by reference
// counting between the skin and the elements that draw it.

#include <memory>
#include <string>

#include "gfx/bitmap16.h"
#include "gfx/point.h"
#include "gfx/span_op.h"

namespace teldora {

class RenderSurface;
class SpanOp;

class Picture {
 public:
  // Takes the bitmap; name is the path it was loaded from (without ".bmp"),
  // empty for a picture made from a bitmap. density_shift says how large the
  // bitmap is drawn: 2^density_shift times the picture's 96 dpi size (1 for
  // a dense-screen variant "@2x", 2 for "@4x").
  Picture(std::u16string name, std::unique_ptr<Bitmap16> bitmap, int32_t density_shift = 0);

  // The bitmap's (width, height), (0, 0) without one.
  Point size() const;
  const std::u16string& name() const { return m_name; }
  const Bitmap16* bitmap() const { return m_bitmap.get(); }
  int32_t density_shift() const { return m_density_shift; }
  // Whether the bitmap holds the colour key and whether every pixel is
  // marked; looked at once, at the first call (UI thread).
  const SourceKinds& kinds() const;

  // Draws the nine-part division p0 ≤ p1 ≤ p2 ≤ p3 (picture coordinates at
  // 96 dpi multiplied by 2^shift) into [position, position + size) of target,
  // clipped to its clipping rectangle. The start and end parts are copied,
  // the middle strip [p1, p2) is tiled. The points come from skins and are
  // moved into the bitmap and into order first, so no pixel outside the
  // bitmap is read; a middle part with an empty strip draws nothing.
  void draw(RenderSurface& target, Point position, Point size, const SpanOp& op, Point p0,
            Point p1, Point p2, Point p3, int32_t shift) const;

 private:
  std::u16string m_name;
  std::unique_ptr<Bitmap16> m_bitmap;
  int32_t m_density_shift = 0;
  mutable SourceKinds m_kinds;
  mutable bool m_kinds_known = false;
};

// The process-wide 1 × 1 picture that stands in for a picture that could
// not be loaded. Its pixel is black.
const std::shared_ptr<Picture>& placeholder_picture();

}  // namespace teldora
