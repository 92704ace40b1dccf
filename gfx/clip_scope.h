#pragma once
// Narrows a surface's clipping rectangle for the lifetime of the scope.
// Scopes nest strictly (the last opened closes first); while one is open the
// surface must not be resized.

#include "gfx/point.h"

namespace teldora {

class RenderSurface;

class ClipScope {
 public:
  // The new clip is the old one intersected with [position, position + size).
  ClipScope(RenderSurface& surface, Point position, Point size);
  ~ClipScope();
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  RenderSurface& m_surface;
  Point m_saved_min;
  Point m_saved_max;
};

}  // namespace teldora
