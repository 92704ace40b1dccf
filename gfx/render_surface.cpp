#include "gfx/render_surface.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "foundation/log.h"

namespace teldora {

namespace {
// Changed on the UI thread only; atomic so that a surface made elsewhere
// cannot tear it.
std::atomic<int64_t> g_allocated_pixels{0};

int64_t area(const Bitmap16* bitmap) {
  return bitmap ? int64_t(bitmap->width()) * bitmap->height() : 0;
}
}  // namespace

int64_t allocated_pixels() { return g_allocated_pixels.load(std::memory_order_relaxed); }

RenderSurface::RenderSurface() = default;

RenderSurface::RenderSurface(Point size) { recreate(size); }

RenderSurface RenderSurface::view(Bitmap16& bitmap) {
  RenderSurface surface;
  surface.m_target = &bitmap;
  surface.m_clip_max = {bitmap.width(), bitmap.height()};
  return surface;
}

RenderSurface::~RenderSurface() { release(); }

void RenderSurface::release() {
  g_allocated_pixels.fetch_sub(area(m_owned.get()), std::memory_order_relaxed);
  m_owned.reset();
  m_target = nullptr;
}

RenderSurface::RenderSurface(RenderSurface&& other) noexcept
    : m_clip_min(other.m_clip_min),
      m_clip_max(other.m_clip_max),
      m_clip_depth(other.m_clip_depth),
      m_target(other.m_target),
      m_owned(std::move(other.m_owned)) {
  other.m_target = nullptr;
  other.m_clip_min = other.m_clip_max = {};
  other.m_clip_depth = 0;
}

RenderSurface& RenderSurface::operator=(RenderSurface&& other) noexcept {
  if (this != &other) {
    release();
    m_clip_min = std::exchange(other.m_clip_min, {});
    m_clip_max = std::exchange(other.m_clip_max, {});
    m_clip_depth = std::exchange(other.m_clip_depth, 0);
    m_target = std::exchange(other.m_target, nullptr);
    m_owned = std::move(other.m_owned);
  }
  return *this;
}

Point RenderSurface::size() const {
  return m_target ? Point{m_target->width(), m_target->height()} : Point{};
}

bool RenderSurface::recreate(Point size) {
  if (m_owned && m_owned->width() == size.x && m_owned->height() == size.y) return false;
  if (!m_owned && size == Point{}) return false;
  // Only what this surface owns is counted, so a viewed bitmap is never
  // subtracted.
  g_allocated_pixels.fetch_sub(area(m_owned.get()), std::memory_order_relaxed);
  if (m_clip_depth != 0) fatal(u"RenderSurface::recreate", u"Clip is in effect, cannot resize");
  m_owned.reset();
  m_target = nullptr;
  m_clip_min = {};
  m_clip_max = {};
  m_owned = create_bitmap(size.x, size.y);
  m_target = m_owned.get();
  // Out of memory leaves an empty clip so that the invariant holds and no
  // drawing is attempted.
  if (m_target) m_clip_max = size;
  g_allocated_pixels.fetch_add(area(m_owned.get()), std::memory_order_relaxed);
  return true;
}

void clip_to(RenderSurface& surface, Point min, Point max) {
  const Bitmap16* target = surface.m_target;
  if (!target) return;
  Point lo{std::max(0, min.x), std::max(0, min.y)};
  Point hi{std::min(target->width(), max.x), std::min(target->height(), max.y)};
  if (lo.x < hi.x && lo.y < hi.y) {
    surface.m_clip_min = lo;
    surface.m_clip_max = hi;
  } else {
    // Keep lo inside the bitmap so that the invariant holds for an empty clip.
    lo.x = std::min(lo.x, target->width());
    lo.y = std::min(lo.y, target->height());
    surface.m_clip_min = lo;
    surface.m_clip_max = lo;
  }
}

}  // namespace teldora
