/*
 * Loads one field of a contact into a text box and writes the box back when the form closes.
 * m_shown_value holds the text last loaded; comparing the box with it is how saving and following
 * outside changes tell whether the user has typed. The box exists only after build_tree(), so
 * open() builds on first use and reload_skin() does nothing before that.
 */
#include "screens/edit_field_form.h"

#include "foundation/log.h"
#include "gfx/loaded_skin.h"
#include "model/contact_entry.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "platform/clock.h"
#include "screens/user_message.h"
#include "shell/application.h"
#include "shell/language_text.h"
#include "skin/node_exceptions.h"
#include "ui/edit_element.h"
#include "ui/label_edit_element.h"
#include "ui/text_element.h"

namespace teldora {

namespace {
constexpr std::u16string_view kNode = u"EditFieldForm";
}  // namespace

EditFieldForm::EditFieldForm(LoadedSkin& skin, Document& document) : ContactEditorForm(skin, document, kNode) {}

void EditFieldForm::build_tree() {
  // Cleared first, so that a throw below leaves no pointer into the old tree.
  m_edit = nullptr;
  build_form();
  auto* edit = dynamic_cast<LabelEditElement*>(find(u"label_edit"));
  if (!edit) throw NodeNotFound(std::u16string(kNode), u"label_edit");
  m_edit = edit;
  m_built = true;
}

std::u16string EditFieldForm::value() const {
  return m_edit && m_edit->edit() ? m_edit->edit()->text() : std::u16string();
}

// Box and m_shown_value change together here, so the box counts as untouched afterwards.
void EditFieldForm::show_value(const std::u16string& value) {
  m_shown_value = value;
  m_edit->edit()->set_own_text(value);
}

void EditFieldForm::open(const Contact& contact, FieldKind kind) {
  if (!m_built) build_tree();
  set_opened(contact);
  m_kind = kind;
  const std::u16string caption = text(field_kind_name(kind));
  m_edit->label()->set_own_text(caption);
  set_text(u"caption", caption);
  show_value(contact.value(kind));
  log() << u"EditFieldForm: open " << int64_t(contact.id) << u" " << field_kind_name(kind) << u"\n";
  present();
  m_edit->edit()->focus();
}

void EditFieldForm::save_and_close() {
  if (!m_shown) return;
  const std::u16string typed = value();
  close();
  if (typed == m_shown_value) return;  // nothing of the user's to write
  // The edit goes onto the contact as it is now, not as it was at opening.
  const Contact& base = current_contact();
  Contact edited = base;
  edited.photo.reset();
  edited.set_value(m_kind, typed);
  log() << u"EditFieldForm: save " << int64_t(m_opened.id) << u" " << field_kind_name(m_kind) << u"\n";
  tell_if_failed(m_document.store().update_contact(base, edited));
}

// The box follows the contact until the user types into it; what the user
// typed is never replaced.
void EditFieldForm::follow_change(const Contact& now) {
  // Typing and then restoring the shown text counts as untouched. If the contact no longer has the
  // field, box and m_shown_value both stay, and closing writes nothing.
  if (value() == m_shown_value) {
    if (const ContactField* field = now.field(m_kind)) show_value(field->value);
  }
}

void EditFieldForm::reload_skin(LoadedSkin&) {
  if (!m_built) return;
  const std::u16string typed = value();
  const std::u16string shown = m_shown_value;
  build_tree();
  const std::u16string caption = text(field_kind_name(m_kind));
  m_edit->label()->set_own_text(caption);
  set_text(u"caption", caption);
  // Not show_value(), which would mark the typed text as loaded: with "555" shown and "5551"
  // typed, the two must still differ for the save.
  m_edit->edit()->set_own_text(typed);
  m_shown_value = shown;
}

}  // namespace teldora
