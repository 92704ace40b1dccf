/*
 * Intersects the surface's clip with a box on construction and puts the saved clip back on
 * destruction, with m_clip_depth counting the open scopes.
 */
#include "gfx/clip_scope.h"

#include <algorithm>

#include "gfx/render_surface.h"

namespace teldora {

namespace {
// Saturates, so 2147483647 + 10 stays 2147483647; a wrapped sum would put the far edge before the
// near one.
int32_t clamp_add(int32_t a, int32_t b) {
  int64_t sum = int64_t(a) + b;
  return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
}  // namespace

ClipScope::ClipScope(RenderSurface& surface, Point position, Point size)
    : m_surface(surface), m_saved_min(surface.m_clip_min), m_saved_max(surface.m_clip_max) {
  ++m_surface.m_clip_depth;
  Point min{std::max(m_saved_min.x, position.x), std::max(m_saved_min.y, position.y)};
  Point max{std::min(m_saved_max.x, clamp_add(position.x, size.x)),
            std::min(m_saved_max.y, clamp_add(position.y, size.y))};
  clip_to(m_surface, min, max);
}

ClipScope::~ClipScope() {
  clip_to(m_surface, m_saved_min, m_saved_max);
  --m_surface.m_clip_depth;
}

}  // namespace teldora
