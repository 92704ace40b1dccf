#include "ui/edit_element.h"

#include "gfx/loaded_skin.h"
#include "ui/app_services.h"
#include "ui/text_listener.h"

namespace teldora {

EditElement::EditElement() = default;

EditElement::~EditElement() {
  // The field must not outlive the box it reports to.
  if (has_focus()) AppServices::instance()->set_native_edit(nullptr, true);
}

void EditElement::load(const LoadedSkin& skin, SkinNode node) {
  TextElement::load(skin, node);
  m_background_color = skin.get_color(node, u"background_color", Rgba{0, 0, 0, 255});
}

bool EditElement::has_focus() const {
  const AppServices* services = AppServices::instance();
  return services && services->native_edit() == this;
}

void EditElement::focus() {
  if (AppServices* services = AppServices::instance()) services->set_native_edit(this, true);
}

void EditElement::visibility_state_changed(bool shown) {
  TextElement::visibility_state_changed(shown);
  if (!shown && has_focus()) AppServices::instance()->set_native_edit(nullptr, true);
}

void EditElement::layout_children_y() {
  TextElement::layout_children_y();
  // The field follows the element after every vertical placement.
  if (has_focus()) AppServices::instance()->set_native_edit(this, true);
}

bool EditElement::on_pen(const PenEvent& event) {
  if (event.down && !event.cancelled && !has_focus()) focus();
  return TextElement::on_pen(event);
}

bool EditElement::on_char(const std::u16string& text) {
  if (has_focus() && !text.empty()) {
    invalidate_measures_up();
    if (m_listener) m_listener->text_changed(*this);
  }
  return true;
}

void EditElement::set_own_text(const std::u16string& text) {
  if (text == this->text()) return;
  TextElement::set_own_text(text);
  if (has_focus()) AppServices::instance()->set_native_edit(this, true);
  if (m_listener) m_listener->text_changed(*this);
}

EditPlace EditElement::edit_place() const { return EditPlace{x(), y(), w(), h()}; }

}  // namespace teldora
