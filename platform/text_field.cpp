/*
 * Edits a UTF-16 text with a caret and an anchor, the span between them being the selection, and
 * paints it into an RGB565 frame. Typed and pasted text and Enter go through insert, which filters
 * them, replaces the selection and ends in changed(), where the view scrolls and the owner is
 * notified. Line positions are not stored: layout() works them out afresh for caret moves, pen
 * hits, scrolling and drawing, so they follow the current text, font and width.
 */
#include "platform/text_field.h"

#include <algorithm>

namespace teldora {

namespace {

// Pixels kept free inside each edge. Wrapping, pen hits, scrolling and drawing all count with it,
// so a change here keeps them in agreement.
constexpr int kPadding = 2;

bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Mixes each channel by coverage a, from 0 (bg) to 255 (fg); adding 127 rounds to the nearest
// step. Red 31 over 0 at a = 128 gives (3968 + 127) / 255 = 16.
uint16_t blend565(uint16_t fg, uint16_t bg, unsigned a) {
  const unsigned r = (((fg >> 11) & 31) * a + ((bg >> 11) & 31) * (255 - a) + 127) / 255;
  const unsigned g = (((fg >> 5) & 63) * a + ((bg >> 5) & 63) * (255 - a) + 127) / 255;
  const unsigned b = ((fg & 31) * a + (bg & 31) * (255 - a) + 127) / 255;
  return uint16_t((r << 11) | (g << 5) | b);
}

}  // namespace

TextField::TextField(bool multiline, std::function<void()> notify)
    : m_multiline(multiline), m_notify(std::move(notify)) {}

// Ends in select, not changed(), so the view follows the caret but the owner is not notified.
void TextField::set_text(const std::u16string& text) {
  m_text.clear();
  for (char16_t c : text) {
    if (c == u'\r') continue;
    if (c == u'\n' && !m_multiline) continue;
    m_text += c;
  }
  m_composition.clear();
  caret_to_end();
}

void TextField::set_colors(uint16_t text_565, uint16_t background_565) {
  m_text_color = text_565;
  m_background = background_565;
}

// Needs the rasterizer to be set first: without one, this drops the current font and font() has no
// default to offer either.
void TextField::set_font(const FaceRequest& face) {
  m_font = m_rasterizer ? m_rasterizer->open(face) : nullptr;
}

RasterFont* TextField::font() {
  if (m_font) return m_font.get();
  return m_rasterizer ? m_rasterizer->default_font() : nullptr;
}

// At least 1, because index_at divides by it. Without a font, 16 here and 8 in advance() keep the
// layout working.
int TextField::line_height() {
  RasterFont* f = font();
  return f ? std::max(1, f->metrics().height) : 16;
}

int TextField::advance(char32_t c) {
  RasterFont* f = font();
  return f ? f->glyph(c).advance : 8;
}

int TextField::text_width(size_t begin, size_t end) {
  int w = 0;
  for (size_t i = begin; i < end; ++i) {
    char32_t c = m_text[i];
    if (is_high_surrogate(m_text[i]) && i + 1 < end && is_low_surrogate(m_text[i + 1])) {
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. A pair cut by end is not joined.
      c = 0x10000 + ((char32_t(m_text[i]) - 0xD800) << 10) + (char32_t(m_text[i + 1]) - 0xDC00);
      ++i;
    }
    w += advance(c);
  }
  return w;
}

// Returns at least one line, which line_of and its callers rely on. A text ending in a line break
// gets an empty last line: "a\n" gives {0,1} and {2,2}.
std::vector<TextField::Line> TextField::layout() {
  std::vector<Line> lines;
  if (!m_multiline) {
    lines.push_back(Line{0, m_text.size()});
    return lines;
  }
  // Words wrap at the field's width; '\n' ends a line.
  const int width = std::max(1, m_rect.width - 2 * kPadding);
  size_t begin = 0;
  while (true) {
    size_t hard = m_text.find(u'\n', begin);
    if (hard == std::u16string::npos) hard = m_text.size();
    size_t start = begin;
    while (true) {
      int w = 0;
      size_t i = start, last_space = std::u16string::npos;
      while (i < hard) {
        const int a = advance(m_text[i]);
        // The i > start test leaves at least one character on a line, so one wider than the field
        // cannot stall the loop.
        if (w + a > width && i > start) break;
        if (m_text[i] == u' ') last_space = i;
        w += a;
        ++i;
      }
      if (i >= hard) {
        lines.push_back(Line{start, hard});
        break;
      }
      // Breaks after the last space that fitted, or inside the word when there was none. With
      // width 40 and 8 pixels a character, "abc defg" overflows at index 5 and becomes {0,4} and
      // {4,8}; the space stays on the first line.
      const size_t cut = last_space != std::u16string::npos ? last_space + 1 : i;
      lines.push_back(Line{start, cut});
      start = cut;
    }
    if (hard >= m_text.size()) break;
    begin = hard + 1;
  }
  return lines;
}

size_t TextField::line_of(const std::vector<Line>& lines, size_t index) const {
  for (size_t l = 0; l + 1 < lines.size(); ++l)
    if (index < lines[l + 1].begin) return l;
  return lines.size() - 1;
}

void TextField::select(size_t anchor, size_t caret) {
  m_anchor = std::min(anchor, m_text.size());
  m_caret = std::min(caret, m_text.size());
  keep_caret_in_view();
}

// Scrolls before notifying, so the callback finds the view already settled.
void TextField::changed() {
  keep_caret_in_view();
  if (m_notify) m_notify();
}

// Leaves the caret after the new text with nothing selected. Scrolling and notifying are left to
// the caller, which must follow up with changed().
void TextField::replace_selection(const std::u16string& with) {
  const size_t a = selection_start(), b = selection_end();
  m_text.replace(a, b - a, with);
  m_caret = m_anchor = a + with.size();
}

void TextField::insert(const std::u16string& typed) {
  std::u16string clean;
  for (char16_t c : typed) {
    if (c == u'\r') continue;
    if (c == u'\n' && !m_multiline) continue;
    if (c < 32 && c != u'\n' && c != u'\t') continue;
    clean += c;
  }
  // Input of nothing but dropped characters stops here, before it could delete the selection or
  // the composition.
  if (clean.empty()) return;
  m_composition.clear();
  replace_selection(clean);
  changed();
}

// Returns true for a handled key even if nothing changed, such as back space at the start, so that
// it does not reach the application. The step helpers cross a surrogate pair as one character, so
// arrows and deletions do not split it.
bool TextField::key_down(uint32_t vk, bool shift, bool ctrl) {
  const size_t n = m_text.size();
  auto step_left = [&](size_t i) {
    if (i == 0) return i;
    --i;
    if (i > 0 && is_low_surrogate(m_text[i]) && is_high_surrogate(m_text[i - 1])) --i;
    return i;
  };
  auto step_right = [&](size_t i) {
    if (i >= n) return n;
    ++i;
    if (i < n && is_low_surrogate(m_text[i]) && is_high_surrogate(m_text[i - 1])) ++i;
    return i;
  };
  auto move = [&](size_t to) {
    m_caret = to;
    // With shift the anchor stays behind and the selection grows or shrinks; otherwise it
    // collapses at the caret.
    if (!shift) m_anchor = to;
    keep_caret_in_view();
  };
  const bool has_selection = m_caret != m_anchor;
  if (ctrl) {
    switch (vk) {
      case 'A': select(0, n); return true;
      case 'C':
        if (has_selection && write_clipboard)
          write_clipboard(m_text.substr(selection_start(), selection_end() - selection_start()));
        return true;
      case 'X':
        if (has_selection) {
          if (write_clipboard)
            write_clipboard(m_text.substr(selection_start(), selection_end() - selection_start()));
          replace_selection(u"");
          changed();
        }
        return true;
      case 'V':
        // Going through insert gives pasted text the same filter as typing, so a single-line field
        // drops its line breaks.
        if (read_clipboard) insert(read_clipboard());
        return true;
      default: break;
    }
  }
  // Ctrl with a key not handled above also arrives here: Ctrl+Left steps like Left, while
  // Ctrl+Home and Ctrl+End go to the ends of the whole text.
  switch (vk) {
    case 8:  // back space
      if (has_selection) replace_selection(u"");
      else if (m_caret > 0) {
        const size_t from = step_left(m_caret);
        m_text.erase(from, m_caret - from);
        m_caret = m_anchor = from;
      } else return true;
      changed();
      return true;
    case 46:  // delete
      if (has_selection) replace_selection(u"");
      else if (m_caret < n) m_text.erase(m_caret, step_right(m_caret) - m_caret);
      else return true;
      changed();
      return true;
    // Without shift, a selection collapses to its edge instead of stepping: with 2 to 5 selected,
    // Left goes to 2 and Right to 5.
    case 37: move(has_selection && !shift ? selection_start() : step_left(m_caret)); return true;
    case 39: move(has_selection && !shift ? selection_end() : step_right(m_caret)); return true;
    case 36:
    case 35: {
      const std::vector<Line> lines = layout();
      const Line& line = lines[line_of(lines, m_caret)];
      move(vk == 36 ? (ctrl ? 0 : line.begin) : (ctrl ? n : line.end));
      return true;
    }
    case 38:
    case 40: {
      if (!m_multiline) return false;  // single-line fields leave Up and Down to the screen
      const std::vector<Line> lines = layout();
      const size_t l = line_of(lines, m_caret);
      if ((vk == 38 && l == 0) || (vk == 40 && l + 1 >= lines.size())) return true;
      // The column is kept in pixels, since characters differ in width, and is measured anew from
      // the caret at each press.
      const int x = text_width(lines[l].begin, m_caret);
      const Line& to = lines[vk == 38 ? l - 1 : l + 1];
      // Passes a character only while its middle lies left of x. With 8-pixel characters, x = 20
      // stops after two of them and x = 21 after three.
      size_t i = to.begin;
      int w = 0;
      while (i < to.end && w + advance(m_text[i]) / 2 < x) w += advance(m_text[i++]);
      move(i);
      return true;
    }
    case 13:
      if (!m_multiline) return false;
      insert(u"\n");
      return true;
    default:
      return false;
  }
}

size_t TextField::index_at(int px, int py) {
  const std::vector<Line> lines = layout();
  size_t l = 0;
  if (m_multiline) {
    const int row = (py - m_rect.y - kPadding + m_scroll_y) / line_height();
    // Clamping lets a pen dragged above or below the text still land on the first or last line.
    l = size_t(std::clamp(row, 0, int(lines.size()) - 1));
  }
  const Line& line = lines[l];
  const int x = px - m_rect.x - kPadding + m_scroll_x;
  int w = 0;
  size_t i = line.begin;
  while (i < line.end && w + advance(m_text[i]) / 2 < x) w += advance(m_text[i++]);
  return i;
}

// Both ends are set to the same place, which clears the selection and fixes the anchor that
// pen_move drags from. The view is not scrolled here.
void TextField::pen_down(int x, int y) {
  const size_t i = index_at(x, y);
  m_anchor = m_caret = i;
}

void TextField::pen_move(int x, int y) {
  m_caret = index_at(x, y);
  keep_caret_in_view();
}

// Scrolls just far enough to show the caret, and not at all when it is already visible.
void TextField::keep_caret_in_view() {
  const std::vector<Line> lines = layout();
  const size_t l = line_of(lines, m_caret);
  const int inner_w = std::max(1, m_rect.width - 2 * kPadding);
  const int inner_h = std::max(1, m_rect.height - 2 * kPadding);
  if (!m_multiline) {
    const int x = text_width(0, m_caret);
    // The last inner pixel is kept for the caret itself: with inner_w 100 and the caret at 120,
    // the scroll becomes 21 and the caret is drawn at 99.
    if (x - m_scroll_x > inner_w - 1) m_scroll_x = x - inner_w + 1;
    if (x - m_scroll_x < 0) m_scroll_x = x;
    m_scroll_y = 0;
  } else {
    const int top = int(l) * line_height();
    if (top - m_scroll_y + line_height() > inner_h) m_scroll_y = top + line_height() - inner_h;
    if (top - m_scroll_y < 0) m_scroll_y = top;
    m_scroll_x = 0;
  }
}

FieldRect TextField::caret_rect() {
  const std::vector<Line> lines = layout();
  const size_t l = line_of(lines, m_caret);
  const int x = m_rect.x + kPadding + text_width(lines[l].begin, m_caret) - m_scroll_x;
  const int y = m_rect.y + kPadding + int(l) * line_height() - m_scroll_y;
  return FieldRect{x, y, 1, line_height()};
}

void TextField::draw(uint16_t* pixels, int pitch, int width, int height, bool caret_on) {
  // The part of the field that lies inside the frame. Every pixel write below is limited to it, so
  // a field partly off the frame stays within the buffer.
  const int x0 = std::max(0, m_rect.x), y0 = std::max(0, m_rect.y);
  const int x1 = std::min(width, m_rect.x + m_rect.width);
  const int y1 = std::min(height, m_rect.y + m_rect.height);
  if (x0 >= x1 || y0 >= y1) return;
  auto row = [&](int y) {
    // The pitch counts bytes, so the row is found through a char pointer before it is used as
    // pixels.
    return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(pixels) + size_t(y) * pitch);
  };
  for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + x1, m_background);
  RasterFont* f = font();
  // Without a font only the background is painted, and no caret.
  if (!f) return;
  const FontMetrics metrics = f->metrics();
  const std::vector<Line> lines = layout();
  const size_t sel_a = selection_start(), sel_b = selection_end();
  // Fills a rectangle inside the field.
  auto fill = [&](int fx, int fy, int fw, int fh, uint16_t color) {
    for (int y = std::max(y0, fy); y < std::min(y1, fy + fh); ++y)
      for (int x = std::max(x0, fx); x < std::min(x1, fx + fw); ++x) row(y)[x] = color;
  };
  auto draw_glyph = [&](char32_t c, int pen_x, int base_y, uint16_t fg, uint16_t bg) {
    const GlyphImage& g = f->glyph(c);
    if (!g.coverage) return g.advance;
    for (int gy = 0; gy < g.height; ++gy) {
      const int y = base_y - g.top + gy;
      if (y < y0 || y >= y1) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const int x = pen_x + g.left + gx;
        if (x < x0 || x >= x1) continue;
        const unsigned a = g.coverage[gy * g.pitch + gx];
        // Blends with the flat colour passed in, not with the pixel already there, so bg must be
        // what was filled behind the glyph. Uncovered pixels are skipped, which spares a
        // neighbour's overlapping edge.
        if (a) row(y)[x] = blend565(fg, bg, a);
      }
    }
    return g.advance;
  };
  const int lh = line_height();
  for (size_t l = 0; l < lines.size(); ++l) {
    const int top = m_rect.y + kPadding + int(l) * lh - m_scroll_y;
    if (top >= y1 || top + lh <= y0) continue;
    const int base = top + metrics.ascent;
    int pen = m_rect.x + kPadding - m_scroll_x;
    for (size_t i = lines[l].begin; i < lines[l].end; ++i) {
      char32_t c = m_text[i];
      size_t units = 1;
      if (is_high_surrogate(m_text[i]) && i + 1 < lines[l].end && is_low_surrogate(m_text[i + 1])) {
        c = 0x10000 + ((char32_t(m_text[i]) - 0xD800) << 10) + (char32_t(m_text[i + 1]) - 0xDC00);
        units = 2;
      }
      const bool selected = i >= sel_a && i < sel_b;
      const int a = f->glyph(c).advance;
      // Filled before the glyph is drawn, which would otherwise be covered. Selected text swaps
      // the two colours.
      if (selected) fill(pen, top, a, lh, m_text_color);
      pen += draw_glyph(c, pen, base, selected ? m_background : m_text_color,
                        selected ? m_text_color : m_background);
      if (m_caret == i + units && !m_composition.empty()) {
        // The composition is shown underlined right after the caret.
        const int start = pen;
        // Moving pen on shifts the rest of the line right in the drawing only; m_text does not
        // hold the composition.
        for (char16_t cc : m_composition) pen += draw_glyph(cc, pen, base, m_text_color, m_background);
        fill(start, base + 1, pen - start, 1, m_text_color);
      }
      // Skips the second half of a pair; the loop's own step covers the first.
      i += units - 1;
    }
  }
  // Drawn last so that neither glyphs nor selection cover it.
  if (caret_on) {
    const FieldRect c = caret_rect();
    fill(c.x, c.y, 1, c.height, m_text_color);
  }
}

}  // namespace teldora
