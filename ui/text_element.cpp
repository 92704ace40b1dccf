/*
 * Keeps one text with its font, turns it into lines on demand and draws them in the element's box.
 * m_measured and m_lines are a cache that compute_lines fills for drawing, measuring and the
 * accessors; changes to text, font or wrapping reset it, while colour and alignment only ask for a
 * redraw. measure_x may fill m_measured alone, so a known size does not mean that the lines are
 * known too.
 */
#include "ui/text_element.h"

#include <algorithm>

#include "gfx/loaded_skin.h"
#include "skin/vocabulary.h"
#include "ui/cover.h"

namespace teldora {

TextElement::TextElement() : m_font(empty_font()) {}
TextElement::~TextElement() = default;

void TextElement::set_text(std::u16string_view id, const std::u16string& text) {
  if (id == this->id()) set_own_text(text);
  Element::set_text(id, text);
}

void TextElement::load(const LoadedSkin& skin, SkinNode node) {
  Element::load(skin, node);
  static const std::u16string empty;
  const std::u16string& text = skin.get_string(node, u"text", empty);
  m_text = text.empty() ? text : skin.language().value(text);
  m_font = skin.get_font(node, u"font", empty_font());
  m_grow = skin.get_int(node, u"grow", 0) != 0;
  m_grow_min = skin.get_int(node, u"grow_min", 0) != 0;
  m_wrap = skin.get_int(node, u"wrap", 0) != 0;
  m_ellipsis = skin.get_int(node, u"ellipsis", 0) != 0;
  m_color = skin.get_color(node, u"color", Rgba{0, 0, 0, 255});
  m_halign = parse_halign(skin.get_string(node, u"halign", empty)).value_or(HAlign::Center);
  m_valign = parse_valign(skin.get_string(node, u"valign", empty)).value_or(VAlign::Center);
  m_measured = {-1, -1};
  m_lines.clear();
}

void TextElement::compute_lines() {
  // Wrapped lines also follow the width: a text broken for one width is
  // wrong for another (a rotated screen).
  const bool stale_width = m_wrap && m_lines_width != w();
  if (!m_lines.empty() && m_measured != Point{-1, -1} && !stale_width) return;
  std::vector<int32_t> extents;
  m_measured = measure_text(m_font, m_text, -1, &extents);
  if (m_wrap) {
    m_lines = break_lines(m_text, w(), extents, 0);
    m_lines_width = w();
  } else {
    m_lines = {TextLine{0, static_cast<int32_t>(m_text.size())}};
  }
}

const std::vector<TextLine>& TextElement::lines() {
  compute_lines();
  return m_lines;
}

Point TextElement::measured() {
  compute_lines();
  return m_measured;
}

void TextElement::add_cover(Point, Cover&) {}

void TextElement::draw(RenderSurface& target, Point offset) {
  compute_lines();
  const int32_t W = w();
  const int32_t H = h();
  const int32_t c = m_measured.y;
  const int32_t total = c * static_cast<int32_t>(m_lines.size());
  int32_t y = offset.y;
  // Text taller than the box sticks out equally above and below: H 50 with a total of 60 starts 5
  // above the box.
  if (m_valign == VAlign::Center) y += (H - total) / 2;
  if (m_valign == VAlign::Bottom) y += H - total;
  const std::u16string_view text = m_text;
  for (const TextLine& line : m_lines) {
    // Lines run downwards, so once one starts below the box no later one can show.
    if (y >= offset.y + H) break;
    // A line that ends exactly at the bottom edge still fits. With H 40 and lines of 15 from the
    // top, the third would end at 45, so it gives way to the ellipsis.
    if (m_wrap && m_ellipsis && offset.y + H < y + c) {
      // What does not fit is told by one ellipsis at the bottom of the box.
      if (!covered(target, offset, {W, H}))
        draw_text(m_font, target, m_color, u"\u2026", offset, {W, H}, m_halign, VAlign::Bottom,
                false);
      break;
    }
    // Keeps substr within the text: a start past the end would make it throw, and the subtraction
    // would wrap round.
    const auto start = static_cast<size_t>(std::clamp<int32_t>(line.start, 0, int32_t(text.size())));
    const auto length = std::min(static_cast<size_t>(std::max(line.length, 0)), text.size() - start);
    // Text changes only its box on the target.
    if (!covered(target, {offset.x, y}, {W, c}))
      draw_text(m_font, target, m_color, text.substr(start, length), {offset.x, y}, {W, c},
                m_halign, VAlign::Top, m_ellipsis);
    y += c;
  }
}

void TextElement::measure_x(MeasurePair& pair) {
  Element::measure_x(pair);
  if (!m_grow) return;
  // Only the one-line width is needed, so no lines are broken here at a width that layout may
  // still change.
  if (m_measured == Point{-1, -1}) m_measured = measure_text(m_font, m_text, -1, nullptr);
  pair.natural = std::max(pair.natural, m_measured.x);
  if (m_grow_min) pair.minimum = std::max(pair.minimum, m_measured.x);
}

void TextElement::measure_y(MeasurePair& pair) {
  Element::measure_y(pair);
  if (!m_grow) return;
  // Wrapped lines are broken at the current w(), so the height is right only once the width has
  // been set.
  compute_lines();
  const int32_t h = static_cast<int32_t>(m_lines.size()) * m_measured.y;
  pair.natural = std::max(pair.natural, h);
  if (m_grow_min) pair.minimum = std::max(pair.minimum, h);
}

// Call after the member has changed. Only with m_grow do the measures depend on the text;
// otherwise a redraw is enough.
void TextElement::invalidate_layout() {
  m_measured = {-1, -1};
  m_lines.clear();
  if (m_grow) {
    invalidate_measures_up();
  } else {
    mark_dirty_up();
  }
}

void TextElement::set_own_text(const std::u16string& text) {
  if (text == m_text) return;
  m_text = text;
  invalidate_layout();
}

void TextElement::set_color(Rgba color) {
  if (color == m_color) return;
  m_color = color;
  mark_dirty_up();
}

void TextElement::set_font(const FontRef& font) {
  if (font == m_font) return;
  m_font = font;
  invalidate_layout();
}

void TextElement::set_halign(HAlign halign) {
  m_halign = halign;
  mark_dirty_up();
}

void TextElement::set_valign(VAlign valign) {
  m_valign = valign;
  mark_dirty_up();
}

void TextElement::set_grow(bool grow, bool grow_min) {
  m_grow = grow;
  m_grow_min = grow_min;
  invalidate_measures_up();
}

void TextElement::set_wrap(bool wrap) {
  m_wrap = wrap;
  // Without this reset, switching wrapping off would keep the broken lines, since compute_lines
  // checks the width only while m_wrap is set.
  m_measured = {-1, -1};
  m_lines.clear();
  invalidate_measures_up();
}

void TextElement::set_ellipsis(bool ellipsis) {
  m_ellipsis = ellipsis;
  mark_dirty_up();
}

}  // namespace teldora
