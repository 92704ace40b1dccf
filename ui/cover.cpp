#include "ui/cover.h"

#include <algorithm>

#include "gfx/render_surface.h"

namespace teldora {

namespace {

bool g_enabled = true;

thread_local CoverScope::Current t_current;
// The number of the last draw pass begun.
thread_local uint64_t t_passes = 0;

// The union of a and b when it is a rectangle itself.
bool join(const CoverRect& a, const CoverRect& b, CoverRect& out) {
  if (a.x0 == b.x0 && a.x1 == b.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
    out = {a.x0, std::min(a.y0, b.y0), a.x1, std::max(a.y1, b.y1)};
    return true;
  }
  if (a.y0 == b.y0 && a.y1 == b.y1 && a.x0 <= b.x1 && b.x0 <= a.x1) {
    out = {std::min(a.x0, b.x0), a.y0, std::max(a.x1, b.x1), a.y1};
    return true;
  }
  return false;
}

}  // namespace

CoverRect CoverRect::intersection(const CoverRect& r) const {
  return {std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
}

CoverRect visible_part(const RenderSurface& target, Point position, Point size) {
  const CoverRect clip{target.clip_min().x, target.clip_min().y, target.clip_max().x,
                       target.clip_max().y};
  return CoverRect::of(position, size).intersection(clip);
}

void Cover::remove(size_t i) {
  m_rects[i] = m_rects[m_count - 1];
  --m_count;
}

void Cover::add(const CoverRect& rect) {
  if (rect.empty()) return;
  CoverRect r = rect;
  // Joining may make a rectangle that joins another, so go round again.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < m_count; ++i) {
      if (m_rects[i].contains(r)) return;
      CoverRect both;
      if (r.contains(m_rects[i])) {
        remove(i);
        joined = true;
        break;
      }
      if (join(m_rects[i], r, both)) {
        r = both;
        remove(i);
        joined = true;
        break;
      }
    }
  }
  if (m_count < kMaxRects) {
    m_rects[m_count++] = r;
    ++m_changes;
    return;
  }
  size_t smallest = 0;
  for (size_t i = 1; i < m_count; ++i)
    if (m_rects[i].area() < m_rects[smallest].area()) smallest = i;
  if (m_rects[smallest].area() < r.area()) {
    m_rects[smallest] = r;
    ++m_changes;
  }
}

void Cover::add(const Cover& other) {
  for (size_t i = 0; i < other.m_count; ++i) add(other.m_rects[i]);
}

void Cover::clip_to(const CoverRect& box) {
  ++m_changes;
  for (size_t i = m_count; i-- > 0;) {
    m_rects[i] = m_rects[i].intersection(box);
    if (m_rects[i].empty()) remove(i);
  }
}

bool Cover::covers(const CoverRect& rect) const {
  if (rect.empty()) return true;
  for (size_t i = 0; i < m_count; ++i)
    if (m_rects[i].contains(rect)) return true;
  if (m_count < 2) return false;
  CoverRect parts[kMaxParts];
  const size_t n = open_parts(rect, parts);
  return n == 0;
}

size_t Cover::open_parts(const CoverRect& rect, CoverRect (&parts)[kMaxParts]) const {
  if (rect.empty()) return 0;
  size_t n = 0;
  parts[n++] = rect;
  for (size_t i = 0; i < m_count && n > 0; ++i) {
    const CoverRect& c = m_rects[i];
    CoverRect next[kMaxParts];
    size_t m = 0;
    for (size_t k = 0; k < n; ++k) {
      const CoverRect& p = parts[k];
      const CoverRect cut = p.intersection(c);
      CoverRect pieces[4];
      size_t count = 0;
      if (cut.empty()) {
        pieces[count++] = p;
      } else {
        // Above, below, then left and right of the cut, within its rows.
        if (p.y0 < cut.y0) pieces[count++] = {p.x0, p.y0, p.x1, cut.y0};
        if (cut.y1 < p.y1) pieces[count++] = {p.x0, cut.y1, p.x1, p.y1};
        if (p.x0 < cut.x0) pieces[count++] = {p.x0, cut.y0, cut.x0, cut.y1};
        if (cut.x1 < p.x1) pieces[count++] = {cut.x1, cut.y0, p.x1, cut.y1};
      }
      if (m + count > kMaxParts) {
        parts[0] = rect;
        return 1;
      }
      for (size_t j = 0; j < count; ++j) next[m++] = pieces[j];
    }
    std::copy(next, next + m, parts);
    n = m;
  }
  return n;
}

void Cover::set_enabled(bool enabled) { g_enabled = enabled; }
bool Cover::enabled() { return g_enabled; }

CoverScope::CoverScope(const RenderSurface& target) : m_saved(t_current) {
  t_current.target = &target;
  t_current.cover = nullptr;
  t_current.pass = ++t_passes;
}

CoverScope::CoverScope(const RenderSurface& target, const Cover* cover) : m_saved(t_current) {
  t_current.target = &target;
  t_current.cover = cover;
}

CoverScope::~CoverScope() { t_current = m_saved; }

const Cover* CoverScope::current(const RenderSurface& target) {
  if (!g_enabled || t_current.target != &target) return nullptr;
  const Cover* cover = t_current.cover;
  return cover && !cover->empty() ? cover : nullptr;
}

bool CoverScope::within(const RenderSurface& target) { return t_current.target == &target; }

uint64_t CoverScope::pass() { return t_current.pass; }

bool covered(const RenderSurface& target, Point position, Point size) {
  const Cover* cover = CoverScope::current(target);
  return cover && cover->covers(visible_part(target, position, size));
}

}  // namespace teldora
