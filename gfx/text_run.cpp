#include "gfx/text_run.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace teldora {

namespace {
constexpr std::u16string_view kEllipsis = u"...";

void collect(RasterFont& font, std::u16string_view text, std::vector<PlacedGlyph>& placed, int32_t& width) {
  width = walk_text(font, text, [&](int32_t pen, const GlyphImage& glyph, size_t, size_t) {
    if (glyph.coverage && glyph.width > 0 && glyph.height > 0) placed.push_back({pen, &glyph});
  });
}
}  // namespace

int32_t place_glyphs(RasterFont& font, std::u16string_view text, int32_t box_width, bool ellipsis,
                     std::vector<PlacedGlyph>& placed) {
  placed.clear();
  int32_t width = 0;
  if (!ellipsis) {
    collect(font, text, placed, width);
    return width;
  }
  // The start that fits: every glyph up to it ends, with the dots after it,
  // inside the box. One walk finds both the width and that start.
  const int32_t dots = walk_text(font, kEllipsis, [](int32_t, const GlyphImage&, size_t, size_t) {});
  size_t keep = 0;
  width = walk_text(font, text, [&](int32_t pen, const GlyphImage& glyph, size_t first, size_t units) {
    if (glyph.coverage && glyph.width > 0 && glyph.height > 0) placed.push_back({pen, &glyph});
    if (first == keep && int64_t(pen) + glyph.advance + dots <= box_width) keep = first + units;
  });
  if (width <= box_width) return width;
  placed.clear();
  std::u16string shown(text.substr(0, keep));
  shown += kEllipsis;
  collect(font, shown, placed, width);
  return width;
}

RunRect ink_bounds(const std::vector<PlacedGlyph>& placed, int32_t width, const RunUnderline& underline) {
  RunRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  auto cover = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    r.x0 = std::min(r.x0, x0);
    r.y0 = std::min(r.y0, y0);
    r.x1 = std::max(r.x1, x1);
    r.y1 = std::max(r.y1, y1);
  };
  for (const PlacedGlyph& p : placed) {
    const GlyphImage& g = *p.glyph;
    const int32_t gx = p.pen + g.left, gy = -g.top;
    cover(gx, gy, gx + g.width, gy + g.height);
  }
  if (underline.thickness > 0 && width > 0) cover(0, underline.top, width, underline.top + underline.thickness);
  if (r.empty()) return {};
  return r;
}

size_t TextRun::bytes() const {
  const size_t rows = size_t(bounds.y1 - bounds.y0);
  return sizeof(TextRun) + mask.capacity() + overlaps.capacity() * sizeof(Overlap) + coverages.capacity() +
         kTints * (mask.size() * sizeof(uint16_t) + rows * (sizeof(uint16_t) + 1));
}

namespace {

// Each glyph's part inside bounds, row by row: visit(mask row, coverage row,
// first column, end column), both rows indexed by the column in run
// coordinates. apart tells that no glyph before reaches into the glyph's
// columns.
template <typename Visit>
void for_each_glyph_row(const std::vector<PlacedGlyph>& placed, const RunRect& bounds, int32_t w,
                        std::vector<uint8_t>& mask, Visit visit) {
  int32_t inked_to = INT32_MIN;  // the right edge of the glyphs so far
  for (const PlacedGlyph& p : placed) {
    const GlyphImage& g = *p.glyph;
    const int32_t gx = p.pen + g.left, gy = -g.top;
    const int32_t x0 = std::max(bounds.x0, gx), x1 = std::min(bounds.x1, gx + g.width);
    const int32_t y0 = std::max(bounds.y0, gy), y1 = std::min(bounds.y1, gy + g.height);
    const bool apart = gx >= inked_to;
    inked_to = std::max(inked_to, gx + g.width);
    if (x0 >= x1) continue;
    for (int32_t y = y0; y < y1; ++y)
      visit(mask.data() + ptrdiff_t(y - bounds.y0) * w - bounds.x0, g.coverage + ptrdiff_t(y - gy) * g.pitch - gx,
            x0, x1, apart);
  }
}

// The coverages of the pixels marked in twice, in drawing order, grouped
// by pixel into run's overlaps.
void collect_overlaps(const std::vector<PlacedGlyph>& placed, const RunRect& bounds, int32_t w,
                      const std::vector<uint8_t>& twice, TextRun& run) {
  std::vector<std::pair<uint32_t, uint8_t>> inks;
  for_each_glyph_row(placed, bounds, w, run.mask, [&](uint8_t* dst, const uint8_t* src, int32_t x0, int32_t x1, bool) {
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t offset = uint32_t(dst + x - run.mask.data());
      if (src[x] && twice[offset]) inks.emplace_back(offset, src[x]);
    }
  });
  // Stable, so the order within a pixel stays.
  std::stable_sort(inks.begin(), inks.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  for (size_t i = 0; i < inks.size();) {
    TextRun::Overlap overlap;
    overlap.x = int32_t(inks[i].first % uint32_t(w));
    overlap.y = int32_t(inks[i].first / uint32_t(w));
    overlap.first = uint32_t(run.coverages.size());
    const uint32_t offset = inks[i].first;
    for (; i < inks.size() && inks[i].first == offset; ++i) run.coverages.push_back(inks[i].second);
    overlap.count = uint32_t(run.coverages.size()) - overlap.first;
    run.overlaps.push_back(overlap);
  }
}

// The underline is drawn over the glyphs in the full colour, which is what
// coverage 255 blends to; the glyphs under it no longer count.
void add_underline(const RunUnderline& underline, int32_t width, const RunRect& bounds, int32_t w, TextRun& run) {
  const int32_t x0 = std::max(bounds.x0, 0), x1 = std::min(bounds.x1, width);
  const int32_t y0 = std::max(bounds.y0, underline.top);
  const int32_t y1 = std::min(bounds.y1, underline.top + underline.thickness);
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) run.mask[size_t(y - bounds.y0) * size_t(w) + size_t(x - bounds.x0)] = 255;
  std::erase_if(run.overlaps, [&](const TextRun::Overlap& o) {
    const int32_t x = o.x + bounds.x0, y = o.y + bounds.y0;
    return x >= x0 && x < x1 && y >= y0 && y < y1;
  });
}

}  // namespace

void rasterize_run(const std::vector<PlacedGlyph>& placed, int32_t width, const RunUnderline& underline,
                   const RunRect& bounds, TextRun& run) {
  run.width = width;
  run.mask.clear();
  run.overlaps.clear();
  run.coverages.clear();
  for (TextRun::Tint& tint : run.tints) tint.used = false;
  run.bounds = {};
  if (bounds.empty()) return;
  // Whole runs of eight columns: the blend's lanes then need no remainder
  // unless a clip cuts the run (the added columns have no coverage).
  run.bounds = bounds;
  const int64_t columns = (int64_t(bounds.x1) - bounds.x0 + 7) & ~int64_t(7);
  run.bounds.x1 = int32_t(std::min<int64_t>(INT32_MAX, bounds.x0 + columns));
  const int32_t w = run.bounds.x1 - run.bounds.x0, h = bounds.y1 - bounds.y0;
  run.mask.assign(size_t(w) * size_t(h), 0);
  // A glyph that no glyph before reaches into copies its rows whole. Where
  // boxes overlap, a pixel may be inked twice: it is marked in `twice` and
  // its mask entry stays 0; its coverages are collected afterwards.
  std::vector<uint8_t> twice;
  for_each_glyph_row(placed, bounds, w, run.mask, [&](uint8_t* dst, const uint8_t* src, int32_t x0, int32_t x1,
                                                      bool apart) {
    if (apart) {
      std::memcpy(dst + x0, src + x0, size_t(x1 - x0));
      return;
    }
    for (int32_t x = x0; x < x1; ++x) {
      if (src[x] == 0) continue;
      const size_t offset = size_t(dst + x - run.mask.data());
      if (dst[x] == 0 && (twice.empty() || !twice[offset])) {
        dst[x] = src[x];
        continue;
      }
      if (twice.empty()) twice.assign(run.mask.size(), 0);
      twice[offset] = 1;
      dst[x] = 0;
    }
  });
  if (!twice.empty()) collect_overlaps(placed, bounds, w, twice, run);
  if (underline.thickness > 0 && width > 0) add_underline(underline, width, bounds, w, run);
}

TextRunCache& TextRunCache::instance() {
  // Never destroyed: fonts that outlive static destruction still forget
  // their runs here.
  static TextRunCache* cache = new TextRunCache;
  return *cache;
}

size_t TextRunCache::KeyHash::operator()(const Key& key) const {
  size_t h = std::hash<std::u16string_view>()(key.text);
  h ^= std::hash<uint64_t>()(key.font) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= std::hash<int32_t>()(key.box_width) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

TextRun* TextRunCache::find(uint64_t font, int32_t box_width, std::u16string_view text) {
  if (m_entries.empty()) return nullptr;
  m_probe.font = font;
  m_probe.box_width = box_width;
  m_probe.text.assign(text);
  auto found = m_index.find(m_probe);
  if (found == m_index.end()) return nullptr;
  if (found->second != m_entries.begin()) m_entries.splice(m_entries.begin(), m_entries, found->second);
  return &found->second->run;
}

TextRun* TextRunCache::insert(uint64_t font, int32_t box_width, std::u16string_view text,
                                    TextRun&& run) {
  Key key{font, box_width, std::u16string(text)};
  const size_t bytes = run.bytes() + sizeof(Entry) + key.text.capacity() * sizeof(char16_t) + 64;
  if (bytes > m_budget / 4) return nullptr;
  auto found = m_index.find(key);
  if (found != m_index.end()) {
    m_bytes -= found->second->bytes;
    m_entries.erase(found->second);
    m_index.erase(found);
  }
  drop_oldest_until(m_budget - bytes);
  m_entries.push_front(Entry{key, std::move(run), bytes});
  m_index.emplace(std::move(key), m_entries.begin());
  m_bytes += bytes;
  return &m_entries.front().run;
}

void TextRunCache::drop_oldest_until(size_t bytes) {
  while (m_bytes > bytes && !m_entries.empty()) {
    m_bytes -= m_entries.back().bytes;
    m_index.erase(m_entries.back().key);
    m_entries.pop_back();
  }
}

void TextRunCache::forget_font(uint64_t font) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->key.font != font) {
      ++it;
      continue;
    }
    m_bytes -= it->bytes;
    m_index.erase(it->key);
    it = m_entries.erase(it);
  }
}

void TextRunCache::clear() {
  m_index.clear();
  m_entries.clear();
  m_bytes = 0;
}

void TextRunCache::set_budget(size_t bytes) {
  m_budget = bytes;
  drop_oldest_until(bytes);
}

}  // namespace teldora
