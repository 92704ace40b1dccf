#pragma once
// Cover: where on a target the drawing still to come surely paints every
// pixel without looking at what lies there (a colour fill, a cache copied
// whole, a list row on its own ground). What an element would paint under
// the cover cannot be seen, so the element tree leaves it out: a fill
// paints only its open parts, a text line or a cache under the cover is
// passed over, and the elements concerned still count as drawn.
//
// Every drawing rule works pixel by pixel (a pixel's new value depends on
// its old value and the source only), so a pixel painted opaquely later
// ends the same whatever was painted there before: leaving out the work
// under the cover changes no pixel of the frame.
//
// A cover is a few rectangles in the target's pixels; it only ever holds
// less than the truly opaque area (rectangles that do not fit are dropped),
// never more. CoverScope lays the cover over one target while a parent
// draws a child; drawing into any other surface (a cache, a snapshot) sees
// none. UI thread only.

#include <cstddef>
#include <cstdint>

#include "gfx/point.h"

namespace teldora {

class RenderSurface;

// [x0, x1) x [y0, y1) in a target's pixels. Plain data: CoverRect r{}
// is empty, CoverRect r; is unset.
struct CoverRect {
  int32_t x0;
  int32_t y0;
  int32_t x1;
  int32_t y1;

  static CoverRect of(Point position, Point size) {
    return {position.x, position.y, position.x + size.x, position.y + size.y};
  }
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool contains(const CoverRect& r) const {
    return x0 <= r.x0 && y0 <= r.y0 && r.x1 <= x1 && r.y1 <= y1;
  }
  CoverRect intersection(const CoverRect& r) const;
  int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
  bool operator==(const CoverRect&) const = default;
};

// The part of the box inside the target's clipping rectangle.
CoverRect visible_part(const RenderSurface& target, Point position, Point size);

class Cover {
 public:
  static constexpr size_t kMaxRects = 8;
  // The most pieces open_parts hands out.
  static constexpr size_t kMaxParts = 16;

  Cover() = default;
  // Copies only the rectangles in use.
  Cover(const Cover& other) { *this = other; }
  Cover& operator=(const Cover& other) {
    m_count = other.m_count;
    m_changes = other.m_changes;
    for (size_t i = 0; i < m_count; ++i) m_rects[i] = other.m_rects[i];
    return *this;
  }

  bool empty() const { return m_count == 0; }
  // Counts the changes made to the cover: equal counts, equal covers.
  uint32_t changes() const { return m_changes; }
  size_t size() const { return m_count; }
  const CoverRect& operator[](size_t i) const { return m_rects[i]; }

  // Adds an opaque rectangle: joined with one it touches when the two make
  // a rectangle, skipped when one holds it; when the cover is full the
  // smallest rectangle is given up.
  void add(const CoverRect& rect);
  void add(const Cover& other);
  // Keeps only what lies inside box.
  void clip_to(const CoverRect& box);

  // Whether rect lies wholly under the cover (an empty rect always does).
  bool covers(const CoverRect& rect) const;

  // The parts of rect the cover leaves open, as at most kMaxParts
  // disjoint rectangles into parts; returns their count. When they would
  // be more, parts holds rect itself (count 1): drawing too much is right,
  // only slower.
  size_t open_parts(const CoverRect& rect, CoverRect (&parts)[kMaxParts]) const;

  // Leaving out covered work can be switched off, so that a test can draw
  // the same screen both ways and compare the pixels. On by default.
  static void set_enabled(bool enabled);
  static bool enabled();

 private:
  void remove(size_t i);

  CoverRect m_rects[kMaxRects];
  size_t m_count = 0;
  uint32_t m_changes = 0;
};

// Lays cover (which must outlive the scope; null for none) over target
// until the scope ends; scopes nest.
class CoverScope {
 public:
  // Begins a new draw pass over target, with no cover yet.
  explicit CoverScope(const RenderSurface& target);
  CoverScope(const RenderSurface& target, const Cover* cover);
  ~CoverScope();
  CoverScope(const CoverScope&) = delete;
  CoverScope& operator=(const CoverScope&) = delete;

  // The cover over target now: null when there is none, for another
  // surface, or when leaving out is switched off.
  static const Cover* current(const RenderSurface& target);
  // Whether a draw pass over target is under way.
  static bool within(const RenderSurface& target);
  // The number of the draw pass under way, 0 when none is; a pass into a
  // cache inside another has its own. Within one pass the tree does not
  // change, so a cover worked out once may be kept for the rest of it.
  static uint64_t pass();

  // What is under way: the target, its cover, the pass.
  struct Current {
    const RenderSurface* target = nullptr;
    const Cover* cover = nullptr;
    uint64_t pass = 0;  // 0 outside every pass
  };

 private:
  Current m_saved;
};

// Whether the visible part of the box on target lies under the current
// cover (false without one).
bool covered(const RenderSurface& target, Point position, Point size);

}  // namespace teldora
