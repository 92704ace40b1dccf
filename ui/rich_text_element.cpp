/*
 * Flows text and child elements into lines in steps that build on each other. Adding text only
 * stores a run; layout_children_x() turns the runs into word children and records each line's
 * child range and width in m_lines. measure_y() then sets the line heights from those children,
 * and layout_children_y() stacks the lines by these heights, so the steps must run in that order.
 * Lines refer to children by index, which is why runs and children have to keep the same order.
 */
#include "ui/rich_text_element.h"

#include <algorithm>
#include <utility>

#include "gfx/clip_scope.h"
#include "gfx/loaded_skin.h"
#include "skin/vocabulary.h"
#include "ui/text_element.h"
#include "gfx/text_drawing.h"
#include "ui/cover.h"

namespace teldora {
namespace {

// Counts every code up to the space, tabs and newlines included, and the zero width space U+200B.
bool is_break(char16_t c) { return c <= 32 || c == 0x200B; }

// The width of text[start, end) from cumulative extents.
int32_t span_width(const std::vector<int32_t>& extents, size_t start, size_t end) {
  // With extents 5, 12, 20 the span [1, 3) is 20 - 5 = 15 wide. An empty span, or one that ends
  // past the extents, gives 0.
  if (end <= start || end > extents.size()) return 0;
  return extents[end - 1] - (start > 0 ? extents[start - 1] : 0);
}

}  // namespace

RichTextElement::RichTextElement() : m_font(empty_font()) {}
RichTextElement::~RichTextElement() = default;

void RichTextElement::add_child(std::unique_ptr<Element> child, size_t index,
                                const LoadedSkin& skin, SkinNode child_node,
                                std::u16string_view type) {
  TextRun run;
  run.kind = TextRun::Kind::Element;
  // The pointer is taken before the child is moved into the base call. The run goes to the end of
  // m_runs whatever the index, so the child belongs at the end too.
  run.pieces.push_back(child.get());
  m_runs.push_back(std::move(run));
  Element::add_child(std::move(child), index, skin, child_node, type);
}

void RichTextElement::child_visibility_changed() { invalidate_measures_up(); }

void RichTextElement::set_text(std::u16string_view id, const std::u16string& text) {
  if (id == this->id()) set_own_text(text);
  Element::set_text(id, text);
}

void RichTextElement::load(const LoadedSkin& skin, SkinNode node) {
  Element::load(skin, node);
  static const std::u16string empty;
  m_grow = skin.get_int(node, u"grow", 0) != 0;
  m_wrap = skin.get_int(node, u"wrap", 0) != 0;
  m_font = skin.get_font(node, u"font", empty_font());
  m_color = skin.get_color(node, u"color", Rgba{0, 0, 0, 255});
  m_halign = parse_halign(skin.get_string(node, u"halign", empty)).value_or(HAlign::Center);
  m_valign = parse_valign(skin.get_string(node, u"valign", empty)).value_or(VAlign::Center);
  const std::u16string& text = skin.get_string(node, u"text", empty);
  // Comes after the base load, so the runs of the children it adds precede the node's own text,
  // and after "wrap" is read, because add_text() treats newlines by it.
  if (!text.empty()) add_text(skin.language().value(text), m_font, m_color);
}

void RichTextElement::add_cover(Point offset, Cover& cover) {
  // Collected in a cover of its own, because clipping the caller's cover would also cut what is
  // already in it.
  Cover inside;
  add_children_cover(offset, inside);
  inside.clip_to(CoverRect::of(offset, size()));
  cover.add(inside);
}

void RichTextElement::draw(RenderSurface& target, Point offset) {
  ClipScope clip(target, offset, size());
  Element::draw(target, offset);
}

void RichTextElement::add_text(const std::u16string& text, const FontRef& font, Rgba color,
                               std::u16string style) {
  TextRun run;
  run.kind = TextRun::Kind::Text;
  run.text = text;
  run.style = std::move(style);
  if (!m_wrap) std::replace(run.text.begin(), run.text.end(), u'\n', u' ');
  run.font = font ? font : empty_font();
  run.color = color;
  m_runs.push_back(std::move(run));
  invalidate_measures_up();
}

void RichTextElement::add_text(const std::u16string& text) { add_text(text, m_font, m_color); }

void RichTextElement::set_own_text(const std::u16string& text) {
  clear_text();
  add_text(text);
}

void RichTextElement::clear_text() {
  // Goes backwards so that erasing a run does not shift the ones still to be visited.
  for (size_t i = m_runs.size(); i-- > 0;) {
    if (m_runs[i].kind != TextRun::Kind::Text) continue;
    // Each word detaches itself from this element as it goes.
    for (Element* word : m_runs[i].pieces) word->detach();
    m_runs.erase(m_runs.begin() + static_cast<ptrdiff_t>(i));
  }
  invalidate_measures_up();
}

void RichTextElement::measure_run(TextRun& run) {
  // Measured once and kept: nothing here clears is_measured, so a run's text and font must not
  // change afterwards.
  if (run.is_measured) return;
  run.measured = measure_text(run.font, run.text, -1, &run.extents);
  run.is_measured = true;
}

void RichTextElement::flow_text_run(TextRun& run, size_t& count) {
  measure_run(run);
  const std::u16string_view text = run.text;
  std::vector<TextLine> pieces;
  if (m_wrap) {
    // The width already used on the current line, so that the run's first piece is broken to fit
    // the room left there.
    const int32_t before = m_lines.empty() ? 0 : m_lines.back().width;
    pieces = break_lines(text, w(), run.extents, before);
  } else {
    pieces.push_back(TextLine{0, static_cast<int32_t>(text.size())});
  }
  size_t j = 0;
  for (size_t k = 0; k < pieces.size(); ++k) {
    // Start and length are clamped to the text, which keeps substr() and the character loop within
    // it.
    const size_t start = std::min<size_t>(std::max(pieces[k].start, 0), text.size());
    const size_t end = std::min<size_t>(start + std::max(pieces[k].length, 0), text.size());
    // Words: with justify each keeps its trailing break character.
    std::vector<std::pair<size_t, size_t>> words;
    // For justified text "ab cd" gives the words [0, 3) and [3, 5), which can then be moved apart.
    // An empty piece still gives one empty word, so its line has a child to take its height from.
    if (m_halign == HAlign::Justify) {
      size_t word_start = start;
      for (size_t i = start; i < end; ++i) {
        if (is_break(text[i])) {
          words.emplace_back(word_start, i + 1);
          word_start = i + 1;
        }
      }
      if (word_start < end || words.empty()) words.emplace_back(word_start, end);
    } else {
      words.emplace_back(start, end);
    }
    // The first piece continues the line left by the previous run; each later piece starts a new
    // one.
    if (m_lines.empty() || k > 0) m_lines.push_back(FlowLine{count, count, 0, 0});
    for (const auto& [ws, we] : words) {
      TextElement* word;
      if (j < run.pieces.size()) {
        // The cast holds because the pieces of a text run are made nowhere but in the branch
        // below, as TextElements.
        word = static_cast<TextElement*>(run.pieces[j]);
      } else {
        auto made = std::make_unique<TextElement>();
        made->set_font(run.font);
        word = made.get();
        run.pieces.push_back(word);
        // Inserted at count, ahead of the children of later runs, which keeps children in run
        // order.
        insert_child(std::move(made), count);
      }
      const std::u16string text_of_word(text.substr(ws, we - ws));
      if (word->text() != text_of_word) {
        word->set_own_text(text_of_word);
        word->set_color(run.color);
      }
      // Also for a reused empty word, so that an empty line keeps its height.
      const Point design{span_width(run.extents, ws, we), run.measured.y};
      // Compared first, so that laying out unchanged text does not invalidate the measures again.
      if (word->design_size() != design) {
        word->set_design_size(design);
        word->invalidate_measures_up();
      }
      FlowLine& line = m_lines.back();
      line.end = count + 1;
      line.width += word->design_size().x;
      ++count;
      ++j;
    }
  }
  // Words the run no longer needs.
  while (run.pieces.size() > j) {
    // The surplus words stand at index count, where the next run's children are expected, so they
    // must go before that run is flowed. The pointer is dropped first so that the run does not
    // keep one to a detached word.
    Element* extra = run.pieces.back();
    run.pieces.pop_back();
    extra->detach();
  }
}

void RichTextElement::layout_children_x() {
  const int32_t W = w();
  m_lines.clear();
  size_t count = 0;
  for (TextRun& run : m_runs) {
    if (run.kind == TextRun::Kind::Text) {
      flow_text_run(run, count);
      continue;
    }
    Element* child = run.pieces.front();
    if (child->visible()) {
      const int32_t need = child->border_min().x + child->natural_x().natural + child->border_max().x;
      if (m_lines.empty() || (m_wrap && m_lines.back().width + need > W))
        m_lines.push_back(FlowLine{count, count, 0, 0});
      m_lines.back().end = count + 1;
      m_lines.back().width += need;
    }
    // Hidden children count as well, because count is an index into all children; the placing loop
    // below skips them.
    ++count;
  }

  for (size_t l = 0; l < m_lines.size(); ++l) {
    const FlowLine& line = m_lines[l];
    const int32_t L = line.width;
    const size_t n = line.end - line.first;
    int32_t start = 0;
    if (m_halign == HAlign::Right) start = W - L;
    // A line wider than the box starts left of it: with W = 100 and L = 130, centring gives -15,
    // so it overhangs equally on both sides.
    if (m_halign == HAlign::Center) start = (W - L) / 2;
    // The last line and lines of a single child are not spread; the latter would also divide by
    // zero below.
    const bool spread = m_halign == HAlign::Justify && l + 1 < m_lines.size() && n > 1;
    int32_t running = 0;
    for (size_t i = 0; i < n && line.first + i < child_count(); ++i) {
      Element* c = child(line.first + i);
      if (!c->visible()) continue;
      // Multiplying before dividing makes the last child reach the right edge: 10 spare pixels
      // over 4 words give shifts of 0, 3, 6 and 10.
      const int32_t extra = spread ? static_cast<int32_t>(i) * (W - L) / static_cast<int32_t>(n - 1) : 0;
      const int32_t natural = c->natural_x().natural;
      c->set_horizontal(x() + start + extra + running + c->border_min().x, natural);
      running += natural + c->border_min().x + c->border_max().x;
    }
  }
}

void RichTextElement::layout_children_y() {
  const int32_t H = h();
  int32_t total = 0;
  for (const FlowLine& line : m_lines) total += line.height;
  int32_t t = 0;
  // Lines taller than the box start at its top: with H = 100 and total = 60, centring gives 20,
  // but with H = 40 it gives 0 rather than -10.
  if (m_valign == VAlign::Center) t = std::max(0, (H - total) / 2);
  if (m_valign == VAlign::Bottom) t = std::max(0, H - total);
  for (const FlowLine& line : m_lines) {
    for (size_t i = line.first; i < line.end && i < child_count(); ++i) {
      Element* c = child(i);
      if (!c->visible()) continue;
      // A line wholly below the box whose children already lie below it is
      // not placed again (compared within the box, not on the screen).
      if (H < t && H < c->y() - y()) continue;
      // The room the borders leave in the line: a height of 30 with borders 2 and 4 gives 24, so a
      // child 16 high is moved down by 4 when centred and by 8 at the far side.
      const int32_t f = line.height - c->border_min().y - c->border_max().y;
      const int32_t natural = c->natural_y().natural;
      int32_t offset = 0;
      if (c->anchor_y() == Anchor::Center) offset = (f - natural) / 2;
      if (c->anchor_y() == Anchor::MaxSide) offset = f - natural;
      const int32_t height = c->anchor_y() == Anchor::BothSide ? f : natural;  // fills the line
      c->set_vertical(y() + c->border_min().y + t + offset, height);
    }
    t += line.height;
  }
}

void RichTextElement::measure_x(MeasurePair& pair) {
  pair.natural = std::max(pair.natural, design_size().x);
  pair.minimum = std::max(pair.minimum, design_size().x);
  if (!m_grow) return;
  int32_t sum = 0;
  for (TextRun& run : m_runs) {
    if (run.kind == TextRun::Kind::Text) {
      // Uses the run's one-line width instead of its words, which may not exist before the first
      // horizontal layout. Only the natural width grows; the minimum stays at the design size.
      measure_run(run);
      sum += run.measured.x;
    } else {
      Element* c = run.pieces.front();
      if (c->visible()) sum += c->border_min().x + c->natural_x().natural + c->border_max().x;
    }
  }
  pair.natural = std::max(pair.natural, sum);
}

void RichTextElement::measure_y(MeasurePair& pair) {
  pair.natural = std::max(pair.natural, design_size().y);
  pair.minimum = std::max(pair.minimum, design_size().y);
  int32_t sum = 0;
  for (FlowLine& line : m_lines) {
    // Heights are set even when the element does not grow, because layout_children_y() stacks the
    // lines by them.
    line.height = 0;
    for (size_t i = line.first; i < line.end && i < child_count(); ++i) {
      Element* c = child(i);
      if (!c->visible()) continue;
      line.height =
          std::max(line.height, c->border_min().y + c->natural_y().natural + c->border_max().y);
    }
    sum += line.height;
  }
  if (m_grow) pair.natural = std::max(pair.natural, sum);
}

void RichTextElement::set_grow(bool grow) {
  m_grow = grow;
  invalidate_measures_up();
}

void RichTextElement::set_wrap(bool wrap) {
  // Affects the newlines of text added from now on; those already replaced by spaces do not come
  // back.
  m_wrap = wrap;
  invalidate_measures_up();
}

void RichTextElement::set_halign(HAlign halign) {
  m_halign = halign;
  invalidate_measures_up();
}

void RichTextElement::set_valign(VAlign valign) {
  m_valign = valign;
  invalidate_measures_up();
}

}  // namespace teldora
