#include "screens/contacts_list_view_row.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "gfx/loaded_skin.h"
#include "model/contact_entry.h"
#include "model/document.h"
#include "model/sorting.h"
#include "screens/text_style.h"
#include "skin/node_exceptions.h"
#include "ui/rich_text_element.h"

namespace teldora {

namespace {

constexpr std::u16string_view kRowNode = u"ContactsListElement";
// The highlight is named by its node on both lines, also where it keeps the
// line's font and takes only the node's colour.
constexpr std::u16string_view kFilteredNode = u"ContactsListElementFilteredText";

// Appends styled runs to one line. "Own" is the line's own font and
// colour; the highlight style is given per line (the second line keeps its
// own font and takes only the highlight's colour).
class LineWriter {
 public:
  LineWriter(RichTextElement& line, const FontRef& highlight_font, Rgba highlight_color,
             const TextStyle& second)
      : m_line(line), m_highlight_font(highlight_font), m_highlight_color(highlight_color), m_second(second) {
    m_line.clear_text();
  }

  // X with its first h characters highlighted.
  void put(std::u16string_view text, int h) {
    const size_t lit = std::min(text.size(), size_t(std::max(h, 0)));
    highlighted(text.substr(0, lit));
    own(text.substr(lit));
  }
  // The second name part: a space and X, in the secondary style, or with
  // its matched prefix highlighted (the rest then in the line's own style).
  void tail(std::u16string_view text, int h) {
    if (h > 0) {
      own(u" ");
      put(text, h);
    } else {
      add(std::u16string(u" ") + std::u16string(text), m_second.font, m_second.color,
          m_second.name);
    }
  }

  void own(std::u16string_view text) {
    if (!text.empty()) m_line.add_text(std::u16string(text));
  }

 private:
  void highlighted(std::u16string_view text) {
    if (!text.empty())
      add(std::u16string(text), m_highlight_font, m_highlight_color, std::u16string(kFilteredNode));
  }
  void add(const std::u16string& text, const FontRef& font, Rgba color, std::u16string style) {
    m_line.add_text(text, font, color, std::move(style));
  }

  RichTextElement& m_line;
  const FontRef& m_highlight_font;
  Rgba m_highlight_color;
  const TextStyle& m_second;
};

}  // namespace

void write_contact_lines(RichTextElement& big, RichTextElement& small, const ContactEntry& entry,
                         int order, const FilterHighlight& highlight, const TextStyle& second,
                         const TextStyle& filtered) {
  const std::u16string& f = entry.contact.first_name;
  const std::u16string& l = entry.contact.last_name;
  const std::u16string& co = entry.contact.company;
  if (f.empty() && l.empty() && co.empty()) {
    // Nothing to show: the first line is emptied, the second keeps its
    // template text.
    LineWriter(big, filtered.font, filtered.color, second);
    return;
  }
  const int hf = highlight.first;
  const int hl = highlight.last;
  const int hco = highlight.company;

  LineWriter first(big, filtered.font, filtered.color, second);
  if (order == 0 || order == 1) {
    const std::u16string& lead = order == 0 ? f : l;
    const std::u16string& rest = order == 0 ? l : f;
    const int h_lead = order == 0 ? hf : hl;
    const int h_rest = order == 0 ? hl : hf;
    if (!lead.empty()) {
      first.put(lead, h_lead);
      first.tail(rest, h_rest);
    } else if (!rest.empty()) {
      first.put(rest, h_rest);
    } else {
      first.put(co, hco);
    }
    // A company that already names the row is not repeated under it.
    LineWriter company_line(small, small.font(), filtered.color, second);
    if (!lead.empty() || !rest.empty()) company_line.put(co, hco);
    return;
  }

  if (!co.empty()) {
    first.put(co, hco);
  } else if (!f.empty()) {
    first.put(f, hf);
    first.tail(l, hl);
  } else {
    first.put(l, hl);
  }
  if (co.empty()) return;
  // The person behind the company. A missing name part leaves no stray
  // space at either end.
  LineWriter person(small, small.font(), filtered.color, second);
  person.put(f, hf);
  if (!l.empty()) {
    if (!f.empty()) person.own(u" ");
    person.put(l, hl);
  }
}

ContactsListElement::ContactsListElement(const ContactRowSource& source) : m_source(source) {}

ContactsListElement::~ContactsListElement() = default;

void ContactsListElement::bind(ListElement&, const ListBindInfo&) {
  const ContactEntry* entry = m_source.row_entry(index());
  if (!entry) return;
  m_big = nullptr;
  m_small = nullptr;
  if (!load_from_named_node(m_source.skin(), kRowNode)) throw NodeNotFoundInSkin(std::u16string(kRowNode));
  m_big = dynamic_cast<RichTextElement*>(find_descendant(u"big"));
  if (!m_big) throw NodeNotFound(std::u16string(kRowNode), u"big");
  m_small = dynamic_cast<RichTextElement*>(find_descendant(u"small"));
  if (!m_small) throw NodeNotFound(std::u16string(kRowNode), u"small");

  FilterHighlight highlight;
  m_source.document().matches(*entry, &highlight);
  write_contact_lines(*m_big, *m_small, *entry, m_source.document().sorting(), highlight,
                      m_source.second_style(), m_source.filtered_style());
}

}  // namespace teldora
