/*
 * Ties an editor form to the skin, the Document and the application's form stack. It listens to
 * the first two from construction to destruction, but acts on document news only while shown and
 * only for the contact set by set_opened. present and close move it on and off the stack and keep
 * m_shown in step.
 */
#include "screens/contact_editor_form.h"

#include "foundation/log.h"
#include "gfx/loaded_skin.h"
#include "model/contact_entry.h"
#include "model/document.h"
#include "platform/clock.h"
#include "shell/application.h"

namespace teldora {

void ContactEditorForm::Role::on_click(Element& button, const ButtonClick&) {
  if (button.id() == u"cancel") m_form.save_and_close();
}

ContactEditorForm::ContactEditorForm(LoadedSkin& skin, Document& document, std::u16string_view node)
    : m_skin(skin), m_document(document), m_node(node) {
  m_skin.add_listener(this);
  m_document.add_listener(this);
}

ContactEditorForm::~ContactEditorForm() {
  m_document.remove_listener(this);
  m_skin.remove_listener(this);
  // A form destroyed while on the stack must not stay there as a dangling pointer.
  if (Application* app = Application::instance()) app->pop(this, false);
}

void ContactEditorForm::build_form() {
  build(m_skin, m_node);
  bind_child(u"cancel", &m_role);
}

void ContactEditorForm::set_opened(const Contact& contact) {
  m_opened = contact;
  // current_contact falls back to this copy when the Document has no entry, and the contact it
  // returns then has no photo.
  m_opened.photo.reset();
}

void ContactEditorForm::present() {
  m_shown = true;
  Application* app = Application::instance();
  if (app && !app->on_stack(this)) app->push(this, Push::animate);
}

void ContactEditorForm::close() {
  if (!m_shown) return;
  // Cleared before the pop, so a close or a refresh arriving meanwhile finds the form no longer
  // shown and does nothing.
  m_shown = false;
  if (Application* app = Application::instance()) {
    app->set_native_edit(nullptr, false);
    app->pop(this, true);
  }
}

const Contact& ContactEditorForm::current_contact() const {
  const ContactEntry* entry = m_document.find_entry(m_opened.id);
  return entry ? entry->contact : m_opened;
}

void ContactEditorForm::on_document_refresh(const RefreshHint& hint) {
  log() << m_node << u"::on_document_refresh()\n";
  if (!m_shown || hint.contact_id != m_opened.id) return;
  if (hint.kind == RefreshKind::contact_remove) {
    close();
    return;
  }
  if (hint.kind != RefreshKind::contact_change) return;
  log() << m_node << u"::on_document_refresh() - 1\n";
  Stopwatch watch;
  const ContactEntry* entry = m_document.find_entry(m_opened.id);
  if (!entry) return;
  follow_change(entry->contact);
  log() << m_node << u"::on_document_refresh() - 2 = " << watch.seconds() << u"\n";
}

}  // namespace teldora
