#pragma once
// LabelEditElement, type "label_edit": an edit box ("#edit") with a
// placeholder label ("#text", showing the node's translated "text") while
// the box is empty, and an optional clear button ("clear") while it is
// not. Tapping clear empties the box. The box's notifications go on to the
// label edit's own listener.
//
// Raises NodeNotFound (with its id) when "#edit" or "#text" is missing.

#include <string>

#include "ui/binding_role.h"
#include "ui/element.h"
#include "ui/text_listener.h"

namespace teldora {

class ButtonElement;
class EditElement;
class TextElement;

class LabelEditElement : public Element, public TextListener, public BindingRole {
 public:
  LabelEditElement();
  ~LabelEditElement() override;

  void load(const LoadedSkin& skin, SkinNode node) override;

  void text_changed(EditElement& edit) override;
  void on_click(Element& button, const ButtonClick& click) override;

  void set_listener(TextListener* listener) { m_listener = listener; }
  EditElement* edit() const { return m_edit; }
  TextElement* label() const { return m_label; }
  ButtonElement* clear() const { return m_clear; }
  const std::u16string& placeholder() const { return m_placeholder; }

 private:
  void update_parts();

  EditElement* m_edit = nullptr;
  TextElement* m_label = nullptr;
  ButtonElement* m_clear = nullptr;
  TextListener* m_listener = nullptr;
  std::u16string m_placeholder;
};

}  // namespace teldora
