#pragma once
// The text field the platform lays over an edit box while the user types.
// SDL has no native widgets, so the field is drawn here, in the element's
// font and colours, over the frame the application drew: caret, selection
// (shift with arrows, pen drag), clipboard, and the input method's
// composition. Every change of its text is reported to the window as the
// text-change command (msg::Command with notification kTextChanged).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/font_rasterizer.h"
#include "platform/window.h"

namespace teldora {

struct FieldRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool operator==(const FieldRect&) const = default;
};

class TextField {
 public:
  static constexpr uint32_t kTextChanged = 0x300;  // the notification code
  static constexpr uint32_t kFieldId = 1;          // the field's control id

  // notify is called after every change the user makes (not after set_text).
  TextField(bool multiline, std::function<void()> notify);

  void set_rect(const FieldRect& rect) { m_rect = rect; }
  const FieldRect& rect() const { return m_rect; }
  bool multiline() const { return m_multiline; }

  // The text as the user sees it, lines separated by '\n'; CR LF given to
  // set_text becomes '\n'. Setting moves the caret to the end.
  void set_text(const std::u16string& text);
  const std::u16string& text() const { return m_text; }

  void set_colors(uint16_t text_565, uint16_t background_565);
  void set_font(const FaceRequest& face);
  // Used when set_font finds nothing (or before it is called).
  void set_rasterizer(FontRasterizer* rasterizer) { m_rasterizer = rasterizer; }

  size_t caret() const { return m_caret; }
  size_t selection_start() const { return std::min(m_anchor, m_caret); }
  size_t selection_end() const { return std::max(m_anchor, m_caret); }
  void select(size_t anchor, size_t caret);
  void caret_to_end() { select(m_text.size(), m_text.size()); }

  // Editing keys with the window system's virtual keys. True when the field
  // used the key; keys it does not use go on to the application.
  bool key_down(uint32_t vk, bool shift, bool ctrl);
  // Typed characters (already composed).
  void insert(const std::u16string& typed);
  // The input method's text being composed, shown at the caret.
  void set_composition(const std::u16string& text) { m_composition = text; }

  // Pen inside the field: place the caret, drag to select.
  void pen_down(int x, int y);
  void pen_move(int x, int y);

  // Clipboard access of the host (SDL's), or none.
  std::function<std::u16string()> read_clipboard;
  std::function<void(const std::u16string&)> write_clipboard;

  // Draws the field over an RGB565 frame (pitch in bytes), clipped to the
  // frame; caret_on: whether the blinking caret is visible now.
  void draw(uint16_t* pixels, int pitch, int width, int height, bool caret_on);

  // Where the caret is on the screen, for placing the input method's window.
  FieldRect caret_rect();

 private:
  struct Line {
    size_t begin = 0;  // index of the first character
    size_t end = 0;    // index after the last (before '\n' or the break)
  };
  RasterFont* font();
  int advance(char32_t c);
  int text_width(size_t begin, size_t end);
  std::vector<Line> layout();
  size_t line_of(const std::vector<Line>& lines, size_t index) const;
  size_t index_at(int x, int y);
  void replace_selection(const std::u16string& with);
  void changed();
  void keep_caret_in_view();
  int line_height();

  bool m_multiline;
  std::function<void()> m_notify;
  FieldRect m_rect;
  std::u16string m_text;
  std::u16string m_composition;
  size_t m_caret = 0;
  size_t m_anchor = 0;
  int m_scroll_x = 0;  // pixels the single line is moved left
  int m_scroll_y = 0;  // pixels the lines are moved up
  uint16_t m_text_color = 0;
  uint16_t m_background = 0xFFFF;
  FontRasterizer* m_rasterizer = nullptr;
  std::unique_ptr<RasterFont> m_font;
};

}  // namespace teldora
