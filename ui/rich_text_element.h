#pragma once
// RichTextElement, type "richtext": a paragraph that flows pieces of text
// in their own fonts and colours and child elements, word by word, wrapped
// at the element's width and aligned left, centred, right or justified.
//
// The content is a list of runs: a text run (made by add_text) becomes
// word elements, ordinary children that the horizontal layout makes and
// reuses by position; an element run is one child built from the skin (or
// added later), flowing with the text in node order. Runs and children keep
// the same order. The horizontal pass builds the lines; the vertical pass
// stacks them.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/font_rep.h"
#include "gfx/rgba.h"
#include "ui/element.h"

namespace teldora {

class TextElement;

class RichTextElement : public Element {
 public:
  struct TextRun {
    enum class Kind { Text, Element };
    Kind kind = Kind::Text;
    // Text runs: the word elements made for it (children of the rich text);
    // element runs: the one child.
    std::vector<Element*> pieces;
    std::u16string text;
    // The name of the look the run was written in, usually the skin node
    // its font and colour came from; empty for the element's own look. Only
    // read by those who list the screen's texts (the script driver).
    std::u16string style;
    FontRef font;
    Rgba color{0, 0, 0, 255};
    Point measured;                // one-line width and font height
    bool is_measured = false;
    std::vector<int32_t> extents;  // cumulative character widths
  };

  struct FlowLine {
    size_t first = 0;   // index of its first child
    size_t end = 0;     // index after its last child
    int32_t height = 0; // set by measure_y
    int32_t width = 0;  // sum of its pieces' widths, set by the horizontal pass
  };

  RichTextElement();
  ~RichTextElement() override;

  // Appends an element run for the child, then adds it as Element does.
  void add_child(std::unique_ptr<Element> child, size_t index, const LoadedSkin& skin,
                 SkinNode child_node, std::u16string_view type) override;
  void child_visibility_changed() override;
  void set_text(std::u16string_view id, const std::u16string& text) override;
  void load(const LoadedSkin& skin, SkinNode node) override;
  // The children, clipped to the element's rectangle.
  void draw(RenderSurface& target, Point offset) override;
  // The children's covers inside the rectangle, as they are clipped to it.
  void add_cover(Point offset, Cover& cover) override;
  void layout_children_x() override;
  void layout_children_y() override;
  void measure_x(MeasurePair& pair) override;
  void measure_y(MeasurePair& pair) override;

  // Appends a text run (newlines become spaces unless wrapping); style
  // names its look (see TextRun::style).
  void add_text(const std::u16string& text, const FontRef& font, Rgba color,
                std::u16string style = {});
  void add_text(const std::u16string& text);
  // clear_text, then add_text.
  void set_own_text(const std::u16string& text);
  // Deletes every text run with its words; element runs stay.
  void clear_text();

  const std::vector<TextRun>& runs() const { return m_runs; }
  const std::vector<FlowLine>& lines() const { return m_lines; }
  bool grow() const { return m_grow; }
  bool wrap() const { return m_wrap; }
  HAlign halign() const { return m_halign; }
  VAlign valign() const { return m_valign; }
  const FontRef& font() const { return m_font; }
  Rgba color() const { return m_color; }

  // For elements made in code.
  void set_grow(bool grow);
  void set_wrap(bool wrap);
  void set_halign(HAlign halign);
  void set_valign(VAlign valign);
  void set_font(const FontRef& font) { m_font = font; }
  void set_color(Rgba color) { m_color = color; }

 private:
  static void measure_run(TextRun& run);
  // Lays the words of one text run into the lines from child index count.
  void flow_text_run(TextRun& run, size_t& count);

  std::vector<TextRun> m_runs;
  std::vector<FlowLine> m_lines;
  bool m_grow = false;
  bool m_wrap = false;
  FontRef m_font;
  Rgba m_color{0, 0, 0, 255};
  HAlign m_halign = HAlign::Center;
  VAlign m_valign = VAlign::Center;
};

}  // namespace teldora
