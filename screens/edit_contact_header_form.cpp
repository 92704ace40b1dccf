#include "screens/edit_contact_header_form.h"

#include "foundation/log.h"
#include "gfx/loaded_skin.h"
#include "model/contact_entry.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "platform/clock.h"
#include "screens/user_message.h"
#include "shell/application.h"
#include "skin/node_exceptions.h"
#include "ui/edit_element.h"
#include "ui/label_edit_element.h"

namespace teldora {

namespace {

constexpr std::u16string_view kNode = u"EditContactHeaderForm";
constexpr std::u16string_view kEditIds[3] = {u"label_edit_firstname", u"label_edit_lastname",
                                             u"label_edit_company"};

std::u16string& name_part(Contact& contact, size_t part) {
  return part == 0 ? contact.first_name : part == 1 ? contact.last_name : contact.company;
}
const std::u16string& name_part(const Contact& contact, size_t part) {
  return part == 0 ? contact.first_name : part == 1 ? contact.last_name : contact.company;
}

}  // namespace

void EditContactHeaderForm::Role::on_click(Element& button, const ButtonClick&) {
  if (button.id() == u"cancel") m_form.save_and_close();
}

EditContactHeaderForm::EditContactHeaderForm(LoadedSkin& skin, Document& document)
    : m_skin(skin), m_document(document) {
  m_skin.add_listener(this);
  m_document.add_listener(this);
}

EditContactHeaderForm::~EditContactHeaderForm() {
  m_document.remove_listener(this);
  m_skin.remove_listener(this);
  if (Application* app = Application::instance()) app->pop(this, false);
}

void EditContactHeaderForm::build_tree() {
  m_edits = {};
  build(m_skin, kNode);
  bind_child(u"cancel", &m_role);
  for (size_t part = 0; part < 3; ++part) {
    auto* edit = dynamic_cast<LabelEditElement*>(find(kEditIds[part]));
    if (!edit) throw NodeNotFound(std::u16string(kNode), std::u16string(kEditIds[part]));
    m_edits[part] = edit;
  }
  m_built = true;
}

std::u16string EditContactHeaderForm::value(size_t part) const {
  const LabelEditElement* edit = part < 3 ? m_edits[part] : nullptr;
  return edit && edit->edit() ? edit->edit()->text() : std::u16string();
}

void EditContactHeaderForm::show_names(const Contact& contact, bool untouched_only) {
  for (size_t part = 0; part < 3; ++part) {
    if (untouched_only && value(part) != m_shown_values[part]) continue;
    m_shown_values[part] = name_part(contact, part);
    m_edits[part]->edit()->set_own_text(m_shown_values[part]);
  }
}

void EditContactHeaderForm::open(const Contact& contact) {
  if (!m_built) build_tree();
  m_opened = contact;
  m_opened.photo.reset();
  show_names(contact, false);
  m_shown = true;
  log() << u"EditContactHeaderForm: open " << int64_t(contact.id) << u"\n";
  Application* app = Application::instance();
  if (app && !app->on_stack(this)) app->push(this, Push::animate);
  m_edits[0]->edit()->focus();
}

void EditContactHeaderForm::close() {
  if (!m_shown) return;
  m_shown = false;
  if (Application* app = Application::instance()) {
    app->set_native_edit(nullptr, false);
    app->pop(this, true);
  }
}

void EditContactHeaderForm::save_and_close() {
  if (!m_shown) return;
  std::array<std::u16string, 3> typed;
  for (size_t part = 0; part < 3; ++part) typed[part] = value(part);
  close();
  const ContactEntry* entry = m_document.find_entry(m_opened.id);
  const Contact& base = entry ? entry->contact : m_opened;
  Contact edited = base;
  edited.photo.reset();
  bool changed = false;
  for (size_t part = 0; part < 3; ++part) {
    if (typed[part] == m_shown_values[part]) continue;  // untouched: the current name stays
    name_part(edited, part) = typed[part];
    changed = true;
  }
  if (!changed) return;
  log() << u"EditContactHeaderForm: save " << int64_t(m_opened.id) << u"\n";
  tell_if_failed(m_document.store().update_contact(base, edited));
}

void EditContactHeaderForm::on_document_refresh(const RefreshHint& hint) {
  log() << u"EditContactHeaderForm::on_document_refresh()\n";
  if (!m_shown || hint.contact_id != m_opened.id) return;
  if (hint.kind == RefreshKind::contact_remove) {
    close();
    return;
  }
  if (hint.kind != RefreshKind::contact_change) return;
  log() << u"EditContactHeaderForm::on_document_refresh() - 1\n";
  Stopwatch watch;
  const ContactEntry* entry = m_document.find_entry(m_opened.id);
  if (!entry) return;
  show_names(entry->contact, true);
  log() << u"EditContactHeaderForm::on_document_refresh() - 2 = " << watch.seconds() << u"\n";
}

void EditContactHeaderForm::reload_skin(LoadedSkin&) {
  if (!m_built) return;
  std::array<std::u16string, 3> typed;
  for (size_t part = 0; part < 3; ++part) typed[part] = value(part);
  const std::array<std::u16string, 3> shown = m_shown_values;
  build_tree();
  for (size_t part = 0; part < 3; ++part) m_edits[part]->edit()->set_own_text(typed[part]);
  m_shown_values = shown;
}

}  // namespace teldora
