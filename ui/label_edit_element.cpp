/*
 * Keeps a placeholder label and an optional clear button in step with an edit box. load finds the
 * three parts, attaches itself to the box and the button and sets the first state; after that
 * text_changed updates the parts.
 */
#include "ui/label_edit_element.h"

#include "gfx/loaded_skin.h"
#include "skin/node_exceptions.h"
#include "skin/vocabulary.h"
#include "ui/button_element.h"
#include "ui/edit_element.h"

namespace teldora {

LabelEditElement::LabelEditElement() = default;

LabelEditElement::~LabelEditElement() {
  // The children go after this object's own parts; they must not call back.
  if (m_edit) m_edit->set_listener(nullptr);
  if (m_clear) m_clear->set_handler(nullptr);
}

void LabelEditElement::load(const LoadedSkin& skin, SkinNode node) {
  // Cleared before Element::load, so that a load that raises leaves no pointer into an earlier
  // tree.
  m_edit = nullptr;
  m_label = nullptr;
  m_clear = nullptr;
  Element::load(skin, node);
  static const std::u16string empty;
  const std::u16string& text = skin.get_string(node, u"text", empty);
  m_placeholder = text.empty() ? text : skin.language().value(text);

  m_edit = dynamic_cast<EditElement*>(find_descendant(template_id::edit));
  if (!m_edit) throw NodeNotFound(id(), std::u16string(template_id::edit));
  m_edit->set_listener(this);
  m_edit->set_observer(this);

  m_label = dynamic_cast<TextElement*>(find_descendant(template_id::text));
  if (!m_label) throw NodeNotFound(id(), std::u16string(template_id::text));
  m_label->set_observer(nullptr);
  m_label->set_own_text(m_placeholder);

  m_clear = dynamic_cast<ButtonElement*>(find_descendant(u"clear"));
  if (m_clear) {
    m_clear->set_handler(this);
    m_clear->set_observer(this);
  }
  update_parts();
}

void LabelEditElement::update_parts() {
  // The label and the clear button get opposite states, so they are not shown together.
  const bool empty = m_edit->text().empty();
  m_label->set_visible(empty);
  if (m_clear) m_clear->set_visible(!empty);
}

void LabelEditElement::text_changed(EditElement& edit) {
  if (&edit != m_edit) return;
  update_parts();
  // Called after update_parts, so the outer listener finds the label and the button already up to
  // date.
  if (m_listener) m_listener->text_changed(edit);
}

void LabelEditElement::on_click(Element& button, const ButtonClick&) {
  if (m_clear && &button == m_clear) m_edit->set_own_text(std::u16string());
}

}  // namespace teldora
