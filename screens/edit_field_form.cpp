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

void EditFieldForm::Role::on_click(Element& button, const ButtonClick&) {
  if (button.id() == u"cancel") m_form.save_and_close();
}

EditFieldForm::EditFieldForm(LoadedSkin& skin, Document& document) : m_skin(skin), m_document(document) {
  m_skin.add_listener(this);
  m_document.add_listener(this);
}

EditFieldForm::~EditFieldForm() {
  m_document.remove_listener(this);
  m_skin.remove_listener(this);
  if (Application* app = Application::instance()) app->pop(this, false);
}

void EditFieldForm::build_tree() {
  m_edit = nullptr;
  build(m_skin, kNode);
  bind_child(u"cancel", &m_role);
  auto* edit = dynamic_cast<LabelEditElement*>(find(u"label_edit"));
  if (!edit) throw NodeNotFound(std::u16string(kNode), u"label_edit");
  m_edit = edit;
  m_built = true;
}

std::u16string EditFieldForm::value() const {
  return m_edit && m_edit->edit() ? m_edit->edit()->text() : std::u16string();
}

void EditFieldForm::show_value(const std::u16string& value) {
  m_shown_value = value;
  m_edit->edit()->set_own_text(value);
}

void EditFieldForm::open(const Contact& contact, FieldKind kind) {
  if (!m_built) build_tree();
  m_opened = contact;
  m_opened.photo.reset();
  m_kind = kind;
  const std::u16string caption = text(field_kind_name(kind));
  m_edit->label()->set_own_text(caption);
  set_text(u"caption", caption);
  show_value(contact.value(kind));
  m_shown = true;
  log() << u"EditFieldForm: open " << int64_t(contact.id) << u" " << field_kind_name(kind) << u"\n";
  Application* app = Application::instance();
  if (app && !app->on_stack(this)) app->push(this, Push::animate);
  m_edit->edit()->focus();
}

void EditFieldForm::close() {
  if (!m_shown) return;
  m_shown = false;
  if (Application* app = Application::instance()) {
    app->set_native_edit(nullptr, false);
    app->pop(this, true);
  }
}

void EditFieldForm::save_and_close() {
  if (!m_shown) return;
  const std::u16string typed = value();
  close();
  if (typed == m_shown_value) return;  // nothing of the user's to write
  // The edit goes onto the contact as it is now, not as it was at opening.
  const ContactEntry* entry = m_document.find_entry(m_opened.id);
  const Contact& base = entry ? entry->contact : m_opened;
  Contact edited = base;
  edited.photo.reset();
  edited.set_value(m_kind, typed);
  log() << u"EditFieldForm: save " << int64_t(m_opened.id) << u" " << field_kind_name(m_kind) << u"\n";
  tell_if_failed(m_document.store().update_contact(base, edited));
}

void EditFieldForm::on_document_refresh(const RefreshHint& hint) {
  log() << u"EditFieldForm::on_document_refresh()\n";
  if (!m_shown || hint.contact_id != m_opened.id) return;
  if (hint.kind == RefreshKind::contact_remove) {
    close();
    return;
  }
  if (hint.kind != RefreshKind::contact_change) return;
  log() << u"EditFieldForm::on_document_refresh() - 1\n";
  Stopwatch watch;
  const ContactEntry* entry = m_document.find_entry(m_opened.id);
  if (!entry) return;
  // The box follows the contact until the user types into it; what the user
  // typed is never replaced.
  if (value() == m_shown_value) {
    if (const ContactField* field = entry->contact.field(m_kind)) show_value(field->value);
  }
  log() << u"EditFieldForm::on_document_refresh() - 2 = " << watch.seconds() << u"\n";
}

void EditFieldForm::reload_skin(LoadedSkin&) {
  if (!m_built) return;
  const std::u16string typed = value();
  const std::u16string shown = m_shown_value;
  build_tree();
  const std::u16string caption = text(field_kind_name(m_kind));
  m_edit->label()->set_own_text(caption);
  set_text(u"caption", caption);
  m_edit->edit()->set_own_text(typed);
  m_shown_value = shown;
}

}  // namespace teldora
