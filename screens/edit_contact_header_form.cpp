/*
 * Edits a contact's first name, last name and company, held in that order at indexes 0 to 2 of
 * each array. m_shown_values remembers what the form itself put into each field, and a field whose
 * text differs from it counts as touched. Touched fields survive a change of the contact and are
 * the only ones saved. The tree is built at the first open and then reused until the skin is
 * reloaded.
 */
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

// Maps 0 to the first name and 1 to the last name; any other index falls to the company, so the
// order must match kEditIds.
std::u16string& name_part(Contact& contact, size_t part) {
  return part == 0 ? contact.first_name : part == 1 ? contact.last_name : contact.company;
}
const std::u16string& name_part(const Contact& contact, size_t part) {
  return part == 0 ? contact.first_name : part == 1 ? contact.last_name : contact.company;
}

}  // namespace

EditContactHeaderForm::EditContactHeaderForm(LoadedSkin& skin, Document& document)
    : ContactEditorForm(skin, document, kNode) {}

void EditContactHeaderForm::build_tree() {
  m_edits = {};
  build_form();
  for (size_t part = 0; part < 3; ++part) {
    auto* edit = dynamic_cast<LabelEditElement*>(find(kEditIds[part]));
    if (!edit) throw NodeNotFound(std::u16string(kNode), std::u16string(kEditIds[part]));
    m_edits[part] = edit;
  }
  // Set only once all three fields are found, so a first build that threw is tried again at the
  // next open.
  m_built = true;
}

std::u16string EditContactHeaderForm::value(size_t part) const {
  const LabelEditElement* edit = part < 3 ? m_edits[part] : nullptr;
  return edit && edit->edit() ? edit->edit()->text() : std::u16string();
}

// With "Ann" shown and "Anna" typed, an update from the contact skips the field and leaves "Ann"
// as its shown value, so the typing still counts as a change. Opening passes false and overwrites
// all three.
void EditContactHeaderForm::show_names(const Contact& contact, bool untouched_only) {
  for (size_t part = 0; part < 3; ++part) {
    if (untouched_only && value(part) != m_shown_values[part]) continue;
    m_shown_values[part] = name_part(contact, part);
    m_edits[part]->edit()->set_own_text(m_shown_values[part]);
  }
}

void EditContactHeaderForm::open(const Contact& contact) {
  if (!m_built) build_tree();
  set_opened(contact);
  show_names(contact, false);
  log() << u"EditContactHeaderForm: open " << int64_t(contact.id) << u"\n";
  present();
  m_edits[0]->edit()->focus();
}

// The typed texts are copied before the form closes. They are then laid over the contact as it
// stands now, not as it was when opened, so an untouched name keeps a newer value.
void EditContactHeaderForm::save_and_close() {
  if (!m_shown) return;
  std::array<std::u16string, 3> typed;
  for (size_t part = 0; part < 3; ++part) typed[part] = value(part);
  close();
  const Contact& base = current_contact();
  Contact edited = base;
  edited.photo.reset();
  bool changed = false;
  for (size_t part = 0; part < 3; ++part) {
    if (typed[part] == m_shown_values[part]) continue;  // untouched: the current name stays
    name_part(edited, part) = typed[part];
    changed = true;
  }
  // With no touched field the store is not called at all.
  if (!changed) return;
  log() << u"EditContactHeaderForm: save " << int64_t(m_opened.id) << u"\n";
  tell_if_failed(m_document.store().update_contact(base, edited));
}

// The names the user has not touched follow the contact.
void EditContactHeaderForm::follow_change(const Contact& now) { show_names(now, true); }

void EditContactHeaderForm::reload_skin(LoadedSkin&) {
  if (!m_built) return;
  std::array<std::u16string, 3> typed;
  for (size_t part = 0; part < 3; ++part) typed[part] = value(part);
  const std::array<std::u16string, 3> shown = m_shown_values;
  build_tree();
  // The typed text returns to the new fields while m_shown_values keeps the old baseline. Taking
  // the typed text as the baseline would make unsaved edits look untouched, and they would not be
  // saved.
  for (size_t part = 0; part < 3; ++part) m_edits[part]->edit()->set_own_text(typed[part]);
  m_shown_values = shown;
}

}  // namespace teldora
