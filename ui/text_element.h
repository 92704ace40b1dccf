#pragma once
// TextElement, type "text": one text in one font and colour, in one line
// or wrapped into lines at the element's width, aligned in its box and
// optionally shortened with an ellipsis. The lines are computed when first
// needed and kept until the text, the font or (for wrapped text) the width
// changes. With "grow" the natural size follows the text (one-line width,
// lines × line height), with "grow_min" the minimum too. Children of a text
// node are built but not drawn.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/font_rep.h"
#include "gfx/rgba.h"
#include "gfx/text_drawing.h"
#include "ui/element.h"

namespace teldora {

class TextElement : public Element {
 public:
  TextElement();
  ~TextElement() override;

  // Takes text when id is this element's id, then passes the call on.
  void set_text(std::u16string_view id, const std::u16string& text) override;
  void load(const LoadedSkin& skin, SkinNode node) override;
  // Draws the lines; a line whose box lies under the cover is left out.
  void draw(RenderSurface& target, Point offset) override;
  // Nothing: between the glyphs the ground shows.
  void add_cover(Point offset, Cover& cover) override;
  void measure_x(MeasurePair& pair) override;
  void measure_y(MeasurePair& pair) override;

  // Nothing for the current text; otherwise the lines are dropped and
  // measures invalidated up (grow) or the element marked dirty up.
  virtual void set_own_text(const std::u16string& text);
  // Marks dirty up when the colour changed.
  virtual void set_color(Rgba color);
  // Like set_own_text, for another font.
  virtual void set_font(const FontRef& font);

  const std::u16string& text() const { return m_text; }
  const FontRef& font() const { return m_font; }
  Rgba color() const { return m_color; }
  HAlign halign() const { return m_halign; }
  VAlign valign() const { return m_valign; }
  bool grow() const { return m_grow; }
  bool grow_min() const { return m_grow_min; }
  bool wrap() const { return m_wrap; }
  bool ellipsis() const { return m_ellipsis; }

  // For elements made in code; each drops the lines.
  void set_halign(HAlign halign);
  void set_valign(VAlign valign);
  void set_grow(bool grow, bool grow_min = false);
  void set_wrap(bool wrap);
  void set_ellipsis(bool ellipsis);

  // The lines (computed now if needed) and (one-line width, line height).
  const std::vector<TextLine>& lines();
  Point measured();

 private:
  void compute_lines();
  void invalidate_layout();

  std::u16string m_text;
  std::vector<TextLine> m_lines;
  Point m_measured{-1, -1};
  FontRef m_font;
  Rgba m_color{0, 0, 0, 255};
  HAlign m_halign = HAlign::Center;
  VAlign m_valign = VAlign::Center;
  bool m_grow = false;
  bool m_grow_min = false;
  bool m_wrap = false;
  bool m_ellipsis = false;
  // The width the wrapped lines were broken at.
  int32_t m_lines_width = -1;
};

}  // namespace teldora
