#pragma once
// The text field laid over the edit box that holds the focus while the user
// types: its text, caret and selection (shift with the arrows, pen drag),
// clipboard, the input method's composition, scrolling (sideways in a
// single line, up and down when it wraps), and its drawing in the element's
// font and colours with gfx's own fill and text drawing.
//
// The field knows no host: the window hands it keys, characters, the
// composition and presses, gives it the clipboard, and draws it over the
// frame. After every change the user makes (never after set_text) it calls
// its change function.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/font_rep.h"
#include "gfx/rgba.h"
#include "gfx/text_drawing.h"
#include "ui/native_edit_client.h"

namespace teldora {

class RenderSurface;

class TextField {
 public:
  enum class LineMode { Single, Wrapping };
  struct Modifiers {
    bool shift = false;
    bool ctrl = false;
  };

  TextField(LineMode mode, std::function<void()> on_change);

  LineMode line_mode() const { return m_mode; }

  // Screen pixels; the text lies kPadding inside.
  void set_place(const EditPlace& place);
  const EditPlace& place() const { return m_place; }

  // The text as the user sees it, lines separated by '\n'; CR LF given to
  // set_text becomes '\n', and a single line drops its line breaks. Setting
  // moves the caret to the end and ends any composition.
  void set_text(const std::u16string& text);
  const std::u16string& text() const { return m_text; }

  void set_colors(Rgba text, Rgba background);
  // Null draws nothing but the background.
  void set_font(FontRef font);

  // Caret and selection in UTF-16 units of text().
  size_t caret() const { return m_caret; }
  size_t selection_start() const { return std::min(m_anchor, m_caret); }
  size_t selection_end() const { return std::max(m_anchor, m_caret); }
  void select(size_t anchor, size_t caret);
  void caret_to_end() { select(m_text.size(), m_text.size()); }

  // Editing keys by key code (foundation/keys.h): Backspace, Del, the
  // arrows, Home, End, Enter (wrapping fields only), and with ctrl A, C, X,
  // V. True when the field used the key; the others go on to the screens.
  bool key_down(int code, Modifiers modifiers);
  // Typed characters (already composed); control characters are dropped.
  void insert(const std::u16string& typed);
  // The input method's text being composed, shown at the caret with its own
  // cursor (UTF-16 units into text, clamped, never inside a surrogate
  // pair). Empty ends the composition.
  void set_composition(const std::u16string& text, size_t cursor);
  const std::u16string& composition() const { return m_composition; }
  size_t composition_cursor() const { return m_composition_cursor; }

  // Pen inside the field: place the caret, drag to select.
  void pen_down(int x, int y);
  void pen_move(int x, int y);

  // The host's clipboard, or none.
  std::function<std::u16string()> read_clipboard;
  std::function<void(const std::u16string&)> write_clipboard;

  // Draws the field into target (clipped to the field and to the target's
  // clip); caret_on: whether the blinking caret shows now.
  void draw(RenderSurface& target, bool caret_on);

  // Where the caret is drawn, in screen pixels (inside the composition
  // while there is one), for placing the input method's window.
  EditPlace caret_rect() const;

  // How far the text is moved left (single line) or up (wrapping), pixels.
  int scroll_x() const { return m_scroll_x; }
  int scroll_y() const { return m_scroll_y; }

  static constexpr int kPadding = 2;

 private:
  // The text as drawn: text() with (or without) the composition at the
  // caret, measured and broken into lines.
  struct Layout {
    std::u16string shown;
    std::vector<int32_t> extents;
    std::vector<TextLine> lines;
  };
  Layout layout(bool with_composition = true) const;
  // A shown index for an index of text(), and where the caret is drawn.
  size_t shown_index(size_t index) const;
  size_t shown_caret() const;
  // Width of shown[begin, end).
  static int32_t width_between(const Layout& l, size_t begin, size_t end);
  static size_t line_of(const Layout& l, size_t shown_index);
  size_t index_at(const Layout& l, size_t line, int x) const;
  size_t index_at_point(int x, int y) const;
  int line_height() const;
  void replace_selection(const std::u16string& with);
  void changed();
  void keep_caret_in_view();
  bool clipboard_key(int code);

  LineMode m_mode;
  std::function<void()> m_on_change;
  EditPlace m_place;
  std::u16string m_text;
  std::u16string m_composition;
  size_t m_composition_cursor = 0;
  size_t m_caret = 0;
  size_t m_anchor = 0;
  int m_scroll_x = 0;
  int m_scroll_y = 0;
  Rgba m_text_color{0, 0, 0, 255};
  Rgba m_background{255, 255, 255, 255};
  FontRef m_font;
};

}  // namespace teldora
