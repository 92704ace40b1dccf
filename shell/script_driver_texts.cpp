#include "shell/script_driver_texts.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "ui/clip_element.h"
#include "ui/element.h"
#include "ui/list_element.h"
#include "ui/list_item.h"
#include "ui/rich_text_element.h"
#include "ui/text_element.h"

namespace teldora {

namespace {

struct Box {
  int32_t x = 0, y = 0, w = 0, h = 0;

  Box intersect(const Box& o) const {
    const int32_t left = std::max(x, o.x), top = std::max(y, o.y);
    const int32_t right = std::min(x + w, o.x + o.w), bottom = std::min(y + h, o.y + o.h);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
  }
  bool empty() const { return w <= 0 || h <= 0; }
};

// The short marks of the looks the contacts rows write in; every other
// named look is marked by its own name.
std::u16string mark_of_style(const std::u16string& style) {
  if (style == u"ContactsListElementFilteredText") return u"h";
  if (style == u"ContactsListElementSecondText") return u"s";
  return style;
}

std::u16string marked(const std::u16string& mark, const std::u16string& text) {
  if (mark.empty()) return escape_listed_text(text);
  return u"[" + escape_listed_text(mark) + u":" + escape_listed_text(text) + u"]";
}

// Whether an unnamed run is written in the rich text's own font and colour.
bool same_look(const RichTextElement::TextRun& run, const RichTextElement& rich) {
  if (!(run.color == rich.color())) return false;
  if (run.font == rich.font()) return true;
  return run.font && rich.font() && run.font->font_description() == rich.font()->font_description();
}

class Lister {
 public:
  explicit Lister(Point screen) : m_screen{0, 0, screen.x, screen.y} {}

  // Lists element and its subtree, drawn displaced by offset (list items
  // are laid out at the origin and drawn where their list puts them),
  // inside clip.
  void walk(const Element& element, Point offset, const Box& clip, bool check_visible = true) {
    if (check_visible && !element.visible()) return;
    const Box box{element.x() + offset.x, element.y() + offset.y, element.w(), element.h()};
    const bool on_screen = !box.intersect(clip).empty();
    if (const auto* rich = dynamic_cast<const RichTextElement*>(&element)) {
      if (on_screen) walk_rich(*rich, box, offset, clip.intersect(box));
      return;
    }
    if (const auto* text = dynamic_cast<const TextElement*>(&element)) {
      if (on_screen && !text->text().empty()) add_line(element, box, escape_listed_text(text->text()));
      return;
    }
    Box inner = clip;
    if (dynamic_cast<const ClipElement*>(&element)) inner = clip.intersect(box);
    for (const auto& child : element.children()) walk(*child, offset, inner);
    if (const auto* list = dynamic_cast<const ListElement*>(&element)) walk_items(*list, box, clip);
  }

  const Box& screen() const { return m_screen; }
  std::u16string take() { return std::move(m_out); }

 private:
  void add_line(const Element& element, const Box& box, const std::u16string& text) {
    m_out += escape_listed_text(element.id());
    m_out += u'\t';
    m_out += format_int(box.x) + u" " + format_int(box.y) + u" " + format_int(box.w) + u" " +
             format_int(box.h);
    m_out += u'\t';
    m_out += text;
    m_out += u'\n';
  }

  // One line for the runs; what flows inside that is not text (a picture
  // with a caption, say) is listed after it.
  void walk_rich(const RichTextElement& rich, const Box& box, Point offset, const Box& clip) {
    std::u16string line;
    std::vector<const Element*> others;
    for (const RichTextElement::TextRun& run : rich.runs()) {
      if (run.kind == RichTextElement::TextRun::Kind::Text) {
        if (run.text.empty()) continue;
        std::u16string mark = mark_of_style(run.style);
        if (mark.empty() && !same_look(run, rich)) mark = u"*";
        line += marked(mark, run.text);
        continue;
      }
      if (run.pieces.empty() || !run.pieces.front()->visible()) continue;
      const Element& piece = *run.pieces.front();
      const auto* text = dynamic_cast<const TextElement*>(&piece);
      if (!text || dynamic_cast<const RichTextElement*>(&piece)) {
        others.push_back(&piece);
        continue;
      }
      const Box piece_box{piece.x() + offset.x, piece.y() + offset.y, piece.w(), piece.h()};
      if (text->text().empty() || piece_box.intersect(clip).empty()) continue;
      line += marked(piece.id().empty() ? std::u16string(u"*") : piece.id(), text->text());
    }
    if (!line.empty()) add_line(rich, box, line);
    for (const Element* other : others) walk(*other, offset, clip);
  }

  // The items where the list draws them: from the floor of its offset
  // downwards, each in a band of its shown height, clipped to the list.
  void walk_items(const ListElement& list, const Box& box, const Box& clip) {
    const Box inside = clip.intersect(box);
    int32_t top = box.y + static_cast<int32_t>(std::floor(list.offset()));
    for (const auto& item : list.items()) {
      const int32_t band = static_cast<int32_t>(item->shown_height());
      if (band > 0) {
        const Box band_box{box.x, top, box.w, band};
        // An item's own flag follows its list (hidden with the screen under
        // an overlay), so only the list's visibility counts.
        walk(*item, Point{box.x - item->x(), top - item->y()}, inside.intersect(band_box), false);
      }
      top += band;
    }
  }

  Box m_screen;
  std::u16string m_out;
};

}  // namespace

std::u16string escape_listed_text(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'[': out += u"\\["; break;
      case u']': out += u"\\]"; break;
      case u'\t': out += u"\\t"; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::u16string list_texts(std::span<const Element* const> screens, Point screen) {
  Lister lister(screen);
  for (const Element* s : screens) {
    // The screen below an overlay is hidden while it shows dimmed; its own
    // flag does not count, its descendants' do.
    if (s) lister.walk(*s, Point{0, 0}, lister.screen(), false);
  }
  return lister.take();
}

}  // namespace teldora
