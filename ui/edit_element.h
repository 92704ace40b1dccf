#pragma once
// EditElement, type "edit": a text element that, when tapped, takes the
// text focus: the application lays the platform's text field exactly over
// it, in its font, its text colour and "background_color" (default black),
// multi-line when the element wraps ("wrap"), single-line otherwise. Every
// change the user makes there comes back through set_own_text, and the
// TextListener is told.
//
// At most one edit box holds the focus (the application's native edit).
// It loses the focus when another box is tapped, when it is hidden (also
// through an ancestor) or destroyed, or when the application ends text
// entry; while it holds the focus the field follows every vertical
// placement of the element and every change of its text.

#include <string>

#include "gfx/rgba.h"
#include "ui/text_element.h"
#include "ui/native_edit_client.h"

namespace teldora {

class TextListener;

class EditElement : public TextElement, public NativeEditClient {
 public:
  EditElement();
  ~EditElement() override;

  void load(const LoadedSkin& skin, SkinNode node) override;
  void visibility_state_changed(bool shown) override;
  void layout_children_y() override;
  // A press takes the focus, then is routed like any element's.
  bool on_pen(const PenEvent& event) override;
  // While focused: a typed character re-measures and notifies. True always.
  bool on_char(const std::u16string& text) override;
  // Nothing for the current text; otherwise stores it, brings the field up
  // to date when focused, and tells the listener.
  void set_own_text(const std::u16string& text) override;

  void set_listener(TextListener* listener) { m_listener = listener; }
  TextListener* listener() const { return m_listener; }
  Rgba background_color() const { return m_background_color; }
  void set_background_color(Rgba color) { m_background_color = color; }
  // Whether this box is the application's native edit.
  bool has_focus() const;
  // Takes the focus (as a tap does).
  void focus();

  // What the text field needs (NativeEditClient).
  EditPlace edit_place() const override;
  std::u16string edit_text() const override { return text(); }
  bool edit_multiline() const override { return wrap(); }
  Rgba edit_text_color() const override { return color(); }
  Rgba edit_background() const override { return m_background_color; }
  FontRef edit_font() const override { return font(); }

 private:
  TextListener* m_listener = nullptr;
  Rgba m_background_color{0, 0, 0, 255};
};

}  // namespace teldora
