#pragma once
// Walks UTF-16 text as code points with the pen position of each glyph:
// advances plus kerning between neighbours. Shared by measuring and
// drawing, so both place glyphs the same way.
//
// A TextRun is one line laid out for drawing: the shown text's width and
// the coverage of all its glyphs (and its underline) in one mask, so a draw
// blends the whole line row by row instead of glyph by glyph. Runs are kept
// between draws in the TextRunCache.

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/font_rasterizer.h"

namespace teldora {

// The code point at text[i] and how many units it takes (an unpaired
// surrogate is U+FFFD, one unit).
inline char32_t code_point_at(std::u16string_view text, size_t i, size_t& units) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
    const char16_t d = text[i + 1];
    if (d >= 0xDC00 && d <= 0xDFFF) {
      units = 2;
      return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(d) - 0xDC00);
    }
  }
  units = 1;
  return (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
}

// Calls visit(pen_x, glyph, first_unit, units) for every code point; returns
// the width of the whole text.
template <typename Visit>
int32_t walk_text(RasterFont& font, std::u16string_view text, Visit visit) {
  int32_t pen = 0;
  char32_t previous = 0;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const char32_t code = code_point_at(text, i, units);
    if (previous) pen += font.kerning(previous, code);
    const GlyphImage& glyph = font.glyph(code);
    visit(pen, glyph, i, units);
    pen += glyph.advance;
    previous = code;
    i += units;
  }
  return pen;
}

// A glyph with ink at its pen position. The image belongs to the font.
struct PlacedGlyph {
  int32_t pen = 0;
  const GlyphImage* glyph = nullptr;
};

// A rectangle [x0, x1) × [y0, y1) in a run's coordinates: x from the pen's
// start, y from the baseline (negative above it).
struct RunRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Where the underline lies, in a run's coordinates (it spans the text's
// width); thickness 0 for none.
struct RunUnderline {
  int32_t top = 0;
  int32_t thickness = 0;
};

// Lays text out as drawn in a box box_width wide: the whole text, or when
// ellipsis is set and it is too wide, the longest start whose glyphs fit
// with "..." after it, followed by "...". placed gets the glyphs with ink,
// in drawing order; returns the shown text's width.
int32_t place_glyphs(RasterFont& font, std::u16string_view text, int32_t box_width, bool ellipsis,
                     std::vector<PlacedGlyph>& placed);

// The rectangle the glyphs and the underline ink; empty when they ink
// nothing.
RunRect ink_bounds(const std::vector<PlacedGlyph>& placed, int32_t width, const RunUnderline& underline);

struct TextRun {
  int32_t width = 0;  // the pen's advance over the shown text
  RunRect bounds;     // what the mask covers
  // bounds' width × height coverages, row by row: what the one glyph that
  // inks a pixel gives it, 255 on the underline (it is drawn over the
  // glyphs in the text's colour), 0 where nothing inks or where glyphs
  // overlap.
  std::vector<uint8_t> mask;
  // Pixels that more than one glyph inks, in row-major order: they are
  // blended once per glyph, in drawing order, as drawing glyph by glyph
  // does. x and y are mask coordinates; their coverages are
  // coverages[first, first + count).
  struct Overlap {
    int32_t x = 0, y = 0;
    uint32_t first = 0, count = 0;
  };
  std::vector<Overlap> overlaps;
  std::vector<uint8_t> coverages;

  // The mask already blended in one colour over one background per row
  // (texts mostly lie on one colour, or on a picture that changes only from
  // row to row), marked where that changed the background: where the target
  // holds that background, the draw copies these pixels. Made row by row
  // as draws need them, by draw_text.
  struct Tint {
    bool used = false;
    uint16_t color = 0;
    std::vector<uint16_t> backgrounds;  // per mask row
    std::vector<uint8_t> ready;         // per mask row: pixels hold that row
    std::vector<uint16_t> pixels;       // mask-sized
  };
  static constexpr int kTints = 2;
  Tint tints[kTints];
  int next_tint = 0;

  int32_t mask_width() const { return bounds.x1 - bounds.x0; }
  // What the run holds, its tints counted as made, for the cache's budget.
  size_t bytes() const;
};

// Combines the placed glyphs and the underline over bounds (ink_bounds, or
// a part of it: ink outside is left out) into run.
void rasterize_run(const std::vector<PlacedGlyph>& placed, int32_t width, const RunUnderline& underline,
                   const RunRect& bounds, TextRun& run);

// Runs kept between draws, by font, box width (only when shortened with an
// ellipsis, else −1) and text; the least recently used go first once the
// runs hold more than the budget. Fonts are known by their serial number,
// which is never reused, and forget their runs when they go. Callers hold
// mutex() while they look up, insert and use a run.
class TextRunCache {
 public:
  static TextRunCache& instance();

  std::mutex& mutex() { return m_mutex; }
  // The run, marked as the most recently used; null when it is not kept.
  TextRun* find(uint64_t font, int32_t box_width, std::u16string_view text);
  // Keeps run and returns it, dropping the least recently used runs to stay
  // within the budget; null (and nothing kept) for a run larger than a
  // quarter of the budget.
  TextRun* insert(uint64_t font, int32_t box_width, std::u16string_view text, TextRun&& run);
  void forget_font(uint64_t font);
  void clear();

  size_t bytes() const { return m_bytes; }
  size_t size() const { return m_entries.size(); }
  size_t budget() const { return m_budget; }
  void set_budget(size_t bytes);

 private:
  struct Key {
    uint64_t font = 0;
    int32_t box_width = 0;
    std::u16string text;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  struct Entry {
    Key key;
    TextRun run;
    size_t bytes = 0;
  };
  void drop_oldest_until(size_t bytes);

  std::mutex m_mutex;
  std::list<Entry> m_entries;  // the most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_index;
  Key m_probe;  // reused by find, so a look-up allocates nothing
  size_t m_bytes = 0;
  size_t m_budget = size_t(4) << 20;
};

}  // namespace teldora
