#pragma once
// The drawing target: a bitmap (owned or only viewed) with a clipping
// rectangle and the depth of the clip scopes open on it.
//
// Invariant: 0 ≤ clip_min ≤ clip_max ≤ (target width, target height) on each
// axis, so an operation that stays inside the clipping rectangle stays inside
// the bitmap. A surface without a bitmap has the clip (0, 0)-(0, 0) or an
// empty one, and every drawing operation leaves it alone.

#include <cstdint>
#include <memory>

#include "gfx/bitmap16.h"
#include "gfx/point.h"

namespace teldora {

class RenderSurface {
 public:
  // Empty: no bitmap, clip (0, 0)-(0, 0), depth 0.
  RenderSurface();
  // Empty, then recreate(size).
  explicit RenderSurface(Point size);
  // Draws into bitmap without owning it; the clip is the whole bitmap. The
  // bitmap must outlive the surface.
  static RenderSurface view(Bitmap16& bitmap);

  ~RenderSurface();
  RenderSurface(RenderSurface&& other) noexcept;
  RenderSurface& operator=(RenderSurface&& other) noexcept;
  RenderSurface(const RenderSurface&) = delete;
  RenderSurface& operator=(const RenderSurface&) = delete;

  // The target's (width, height), (0, 0) without a target.
  Point size() const;

  // Gives the surface an owned bitmap of exactly size, with undefined
  // pixels; true when a new bitmap was made. The same size again costs
  // nothing and returns false. (0, 0) releases the memory. Out of memory
  // leaves the surface without a bitmap. Resizing while a ClipScope is open
  // is a programming error and ends the process.
  bool recreate(Point size);

  Bitmap16* target() const { return m_target; }
  Point clip_min() const { return m_clip_min; }
  Point clip_max() const { return m_clip_max; }
  int32_t clip_depth() const { return m_clip_depth; }
  bool clip_empty() const { return m_clip_min.x >= m_clip_max.x || m_clip_min.y >= m_clip_max.y; }

 private:
  friend void clip_to(RenderSurface& surface, Point min, Point max);
  friend class ClipScope;
  void release();

  Point m_clip_min;
  Point m_clip_max;
  int32_t m_clip_depth = 0;
  Bitmap16* m_target = nullptr;
  std::unique_ptr<Bitmap16> m_owned;
};

// Sets the clipping rectangle to [min, max) intersected with the bitmap; an
// empty intersection gives the empty rectangle at the clamped min. Nothing
// happens without a target.
void clip_to(RenderSurface& surface, Point min, Point max);

// The sum of width × height over every bitmap that render surfaces own.
int64_t allocated_pixels();

}  // namespace teldora
