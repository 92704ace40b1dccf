/*
 * Edits one line or wrapped lines of text with a caret, a selection and an uncommitted composition
 * drawn at the caret. m_caret and m_anchor are indexes into m_text and the selection lies between
 * them; drawing works on the shown string, where the composition is inserted, so indexes are
 * shifted first. Keys, typing and pasting that alter m_text end in changed(), which scrolls the
 * caret into view and then reports the change. Layouts are not kept: each operation that needs one
 * builds it anew from the text, font and place.
 */
#include "ui/text_field.h"

#include <algorithm>

#include "foundation/keys.h"
#include "gfx/clip_scope.h"
#include "gfx/fill_op.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "skin/vocabulary.h"

namespace teldora {

namespace {

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Units of the character that starts at i (a surrogate pair is one).
size_t units_at(std::u16string_view text, size_t i) {
  return i + 1 < text.size() && is_high_surrogate(text[i]) && is_low_surrogate(text[i + 1]) ? 2
                                                                                            : 1;
}

size_t step_left(std::u16string_view text, size_t i) {
  if (i == 0) return 0;
  --i;
  if (i > 0 && is_low_surrogate(text[i]) && is_high_surrogate(text[i - 1])) --i;
  return i;
}

size_t step_right(std::u16string_view text, size_t i) {
  if (i >= text.size()) return text.size();
  return i + units_at(text, i);
}

// Never between the two units of a pair.
size_t whole_characters(std::u16string_view text, size_t i) {
  i = std::min(i, text.size());
  // Moves forward, past the pair: in a text of one pair, index 1 becomes 2.
  if (i > 0 && i < text.size() && is_low_surrogate(text[i]) && is_high_surrogate(text[i - 1])) ++i;
  return i;
}

}  // namespace

TextField::TextField(LineMode mode, std::function<void()> on_change)
    : m_mode(mode), m_on_change(std::move(on_change)) {}

void TextField::set_place(const EditPlace& place) {
  m_place = place;
  keep_caret_in_view();
}

// Carriage returns are dropped in both modes and newlines in Single, so a CR LF break leaves one
// newline in Wrapping mode and nothing in Single. The composition goes before the caret is placed,
// because it belonged to the old text.
void TextField::set_text(const std::u16string& text) {
  m_text.clear();
  for (char16_t c : text) {
    if (c == u'\r') continue;
    if (c == u'\n' && m_mode == LineMode::Single) continue;
    m_text += c;
  }
  m_composition.clear();
  m_composition_cursor = 0;
  caret_to_end();
}

void TextField::set_colors(Rgba text, Rgba background) {
  m_text_color = text;
  m_background = background;
}

void TextField::set_font(FontRef font) {
  m_font = std::move(font);
  keep_caret_in_view();
}

// At least 1, even without a font, because index_at_point divides by it.
int TextField::line_height() const { return m_font ? std::max(1, int(m_font->height())) : 1; }

// Without the composition the indexes match m_text, which is what the caret keys and the pen need;
// with it, an index into m_text has to go through shown_index or shown_caret first.
TextField::Layout TextField::layout(bool with_composition) const {
  Layout l;
  l.shown = m_text;
  if (with_composition) l.shown.insert(std::min(m_caret, m_text.size()), m_composition);
  measure_text(m_font, l.shown, 0, &l.extents);
  if (m_mode == LineMode::Single) {
    l.lines.push_back(TextLine{0, int32_t(l.shown.size())});
  } else {
    const int32_t width = std::max(1, m_place.width - 2 * kPadding);
    l.lines = break_lines(l.shown, width, l.extents, 0);
  }
  return l;
}

// An index at the caret counts as after the composition: with the caret at 3 and 2 composed units,
// 2 stays 2 and 3 becomes 5.
size_t TextField::shown_index(size_t index) const {
  return index < m_caret ? index : index + m_composition.size();
}

size_t TextField::shown_caret() const {
  // The composition stands at the caret; its cursor is inside it.
  return std::min(m_caret, m_text.size()) + m_composition_cursor;
}

// extents[i - 1] is the running width up to index i over the whole string, so a stretch is a
// difference: with extents 7, 15, 22 the width from 1 to 3 is 22 - 7 = 15. Indexes past the end
// count as the end.
int32_t TextField::width_between(const Layout& l, size_t begin, size_t end) {
  auto extent_before = [&](size_t i) {
    return i == 0 || l.extents.empty() ? 0 : l.extents[std::min(i, l.extents.size()) - 1];
  };
  return extent_before(end) - extent_before(begin);
}

size_t TextField::line_of(const Layout& l, size_t index) {
  for (size_t n = 0; n + 1 < l.lines.size(); ++n)
    if (index < size_t(l.lines[n + 1].start)) return n;
  return l.lines.size() - 1;
}

size_t TextField::index_at(const Layout& l, size_t line, int x) const {
  const size_t begin = size_t(l.lines[line].start);
  const size_t end = begin + size_t(l.lines[line].length);
  size_t i = begin;
  // A press past the middle of a character goes after it.
  while (i < end) {
    const size_t next = std::min(end, i + units_at(l.shown, i));
    const int32_t left = width_between(l, begin, i);
    const int32_t right = width_between(l, begin, next);
    // A character from 10 to 18 has its middle at 14: x 14 stays before it, x 15 goes after it. An
    // x beyond the line gives the line's end.
    if (left + (right - left) / 2 >= x) break;
    i = next;
  }
  return i;
}

size_t TextField::index_at_point(int x, int y) const {
  // Presses place the caret in the text itself, not in a composition.
  const Layout l = layout(false);
  size_t line = 0;
  if (m_mode == LineMode::Wrapping) {
    const int row = (y - m_place.y - kPadding + m_scroll_y) / line_height();
    line = size_t(std::clamp(row, 0, int(l.lines.size()) - 1));
  }
  return index_at(l, line, x - m_place.x - kPadding + m_scroll_x);
}

void TextField::select(size_t anchor, size_t caret) {
  m_anchor = whole_characters(m_text, anchor);
  m_caret = whole_characters(m_text, caret);
  keep_caret_in_view();
}

void TextField::changed() {
  keep_caret_in_view();
  if (m_on_change) m_on_change();
}

// Without a selection this is a plain insertion. Replacing 1 to 3 of "hello" with "X" gives
// "hXlo", with caret and anchor at 2. Callers follow up with changed().
void TextField::replace_selection(const std::u16string& with) {
  const size_t a = selection_start(), b = selection_end();
  m_text.replace(a, b - a, with);
  m_caret = m_anchor = a + with.size();
}

void TextField::insert(const std::u16string& typed) {
  std::u16string clean;
  for (char16_t c : typed) {
    if (c == u'\r') continue;
    if (c == u'\n' && m_mode == LineMode::Single) continue;
    if (c < 32 && c != u'\n' && c != u'\t') continue;
    clean += c;
  }
  // Nothing left to insert leaves the selection and composition as they are and reports no change.
  if (clean.empty()) return;
  m_composition.clear();
  m_composition_cursor = 0;
  replace_selection(clean);
  changed();
}

// m_text stays as it is, so no change is reported; composed text enters it only through insert,
// which also clears the composition.
void TextField::set_composition(const std::u16string& text, size_t cursor) {
  m_composition = text;
  m_composition_cursor = whole_characters(m_composition, cursor);
  keep_caret_in_view();
}

// Returns true for its keys even with nothing to do, so key_down does not go on to its own switch.
// The letters are counted from KeyA, which needs their codes to run in order.
bool TextField::clipboard_key(int code) {
  const bool has_selection = m_caret != m_anchor;
  auto selected = [&] {
    return m_text.substr(selection_start(), selection_end() - selection_start());
  };
  switch (code) {
    case KeyA:
      select(0, m_text.size());
      return true;
    case KeyA + ('C' - 'A'):
      if (has_selection && write_clipboard) write_clipboard(selected());
      return true;
    case KeyA + ('X' - 'A'):
      if (has_selection) {
        if (write_clipboard) write_clipboard(selected());
        replace_selection(u"");
        changed();
      }
      return true;
    case KeyA + ('V' - 'A'):
      if (read_clipboard) insert(read_clipboard());
      return true;
    default:
      return false;
  }
}

// The result tells whether the key was used. Ctrl keys that clipboard_key turns down still reach
// the switch, for Ctrl+Home and Ctrl+End.
bool TextField::key_down(int code, Modifiers modifiers) {
  if (modifiers.ctrl && clipboard_key(code)) return true;
  const size_t n = m_text.size();
  const bool has_selection = m_caret != m_anchor;
  auto move = [&](size_t to) {
    m_caret = to;
    if (!modifiers.shift) m_anchor = to;
    keep_caret_in_view();
  };
  switch (code) {
    case KeyBackspace:
      if (has_selection) {
        replace_selection(u"");
      } else if (m_caret > 0) {
        const size_t from = step_left(m_text, m_caret);
        m_text.erase(from, m_caret - from);
        m_caret = m_anchor = from;
      } else {
        return true;
      }
      changed();
      return true;
    case KeyDel:
      if (has_selection) replace_selection(u"");
      else if (m_caret < n) m_text.erase(m_caret, step_right(m_text, m_caret) - m_caret);
      else return true;
      changed();
      return true;
    case KeyLeft:
      // Without Shift a selection collapses to its near edge instead of moving a step from the
      // caret.
      move(has_selection && !modifiers.shift ? selection_start() : step_left(m_text, m_caret));
      return true;
    case KeyRight:
      move(has_selection && !modifiers.shift ? selection_end() : step_right(m_text, m_caret));
      return true;
    case KeyHome:
    case KeyEnd: {
      const Layout l = layout(false);
      const TextLine& line = l.lines[line_of(l, m_caret)];
      if (code == KeyHome) move(modifiers.ctrl ? 0 : size_t(line.start));
      else move(modifiers.ctrl ? n : size_t(line.start + line.length));
      return true;
    }
    case KeyUp:
    case KeyDown: {
      // A single line leaves Up and Down to the screen.
      if (m_mode == LineMode::Single) return false;
      const Layout l = layout(false);
      const size_t line = line_of(l, m_caret);
      if ((code == KeyUp && line == 0) || (code == KeyDown && line + 1 >= l.lines.size()))
        return true;
      const int x = width_between(l, size_t(l.lines[line].start), m_caret);
      move(index_at(l, code == KeyUp ? line - 1 : line + 1, x));
      return true;
    }
    case KeyEnter:
      if (m_mode == LineMode::Single) return false;
      insert(u"\n");
      return true;
    default:
      return false;
  }
}

// Sets both ends; pen_move then moves only the caret, which selects from here to the pen in either
// direction.
void TextField::pen_down(int x, int y) {
  m_anchor = m_caret = index_at_point(x, y);
  keep_caret_in_view();
}

void TextField::pen_move(int x, int y) {
  m_caret = index_at_point(x, y);
  keep_caret_in_view();
}

void TextField::keep_caret_in_view() {
  const Layout l = layout();
  const size_t caret = shown_caret();
  const size_t line = line_of(l, caret);
  const int inner_w = std::max(1, m_place.width - 2 * kPadding);
  const int inner_h = std::max(1, m_place.height - 2 * kPadding);
  const int lh = line_height();
  if (m_mode == LineMode::Single) {
    const int x = width_between(l, 0, caret);
    // The last inner pixel is kept for the caret, which is 1 wide: with inner_w 100 and x 150 the
    // scroll becomes 51, putting the caret at 99.
    if (x - m_scroll_x > inner_w - 1) m_scroll_x = x - inner_w + 1;
    if (x - m_scroll_x < 0) m_scroll_x = x;
    m_scroll_y = 0;
  } else {
    const int top = int(line) * lh;
    if (top - m_scroll_y + lh > inner_h) m_scroll_y = top + lh - inner_h;
    // Checked second, so in a box lower than one line the line's top wins.
    if (top - m_scroll_y < 0) m_scroll_y = top;
    m_scroll_x = 0;
  }
}

EditPlace TextField::caret_rect() const {
  const Layout l = layout();
  const size_t caret = shown_caret();
  const size_t line = line_of(l, caret);
  const int x = m_place.x + kPadding + width_between(l, size_t(l.lines[line].start), caret) -
                m_scroll_x;
  const int y = m_place.y + kPadding + int(line) * line_height() - m_scroll_y;
  return EditPlace{x, y, 1, line_height()};
}

void TextField::draw(RenderSurface& target, bool caret_on) {
  ClipScope clip(target, Point{m_place.x, m_place.y}, Point{m_place.width, m_place.height});
  apply_rect(target, Point{m_place.x, m_place.y}, Point{m_place.width, m_place.height},
             FillOp(m_background));
  if (!m_font) return;
  const Layout l = layout();
  const int lh = line_height();
  const int ascent = m_font->ascent();
  const FillOp ink(m_text_color);
  // Shown ranges: the selection (without the composition) and the
  // composition.
  const size_t sel_a = m_anchor == m_caret ? 0 : shown_index(selection_start());
  // An end at the caret must not be shifted, or the selection would take in the composition. With
  // 3 composed units, anchor 2 and caret 5 give 2 to 5, before the composition at 5 to 8; anchor 5
  // and caret 2 give 5 to 8, after the composition at 2 to 5.
  const size_t sel_b = m_anchor == m_caret ? 0
                       : selection_end() <= m_caret ? selection_end()
                                                    : selection_end() + m_composition.size();
  const size_t comp_a = std::min(m_caret, m_text.size());
  const size_t comp_b = comp_a + m_composition.size();
  for (size_t n = 0; n < l.lines.size(); ++n) {
    const int top = m_place.y + kPadding + int(n) * lh - m_scroll_y;
    if (top >= m_place.y + m_place.height || top + lh <= m_place.y) continue;
    const int left = m_place.x + kPadding - m_scroll_x;
    const size_t begin = size_t(l.lines[n].start);
    const size_t end = begin + size_t(l.lines[n].length);
    auto x_of = [&](size_t i) { return left + width_between(l, begin, i); };
    // One run of the line in one colour, its box wide enough for overhangs.
    auto run = [&](size_t a, size_t b, Rgba color) {
      a = std::max(a, begin);
      b = std::min(b, end);
      if (a >= b) return;
      draw_text(m_font, target, color, std::u16string_view(l.shown).substr(a, b - a),
                Point{x_of(a), top}, Point{x_of(b) - x_of(a) + lh, lh}, HAlign::Left, VAlign::Top,
                false);
    };
    // Clamped to the line, the selection splits it into up to three runs. Where it misses the line
    // a equals b, and the outer runs draw the whole line.
    const size_t a = std::clamp(sel_a, begin, end), b = std::clamp(sel_b, begin, end);
    if (a < b) apply_rect(target, Point{x_of(a), top}, Point{x_of(b) - x_of(a), lh}, ink);
    run(begin, a, m_text_color);
    run(a, b, m_background);
    run(b, end, m_text_color);
    // The composition is underlined.
    const size_t ca = std::clamp(comp_a, begin, end), cb = std::clamp(comp_b, begin, end);
    if (ca < cb) apply_rect(target, Point{x_of(ca), top + ascent + 1}, Point{x_of(cb) - x_of(ca), 1}, ink);
  }
  if (caret_on) {
    const EditPlace c = caret_rect();
    apply_rect(target, Point{c.x, c.y}, Point{c.width, c.height}, ink);
  }
}

}  // namespace teldora
