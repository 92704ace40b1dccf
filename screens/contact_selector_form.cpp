/*
 * Runs a contact picking screen that ties a contacts list and a keypad to one Document. Both
 * helper views are made once and kept, while build_tree binds them afresh to each new node tree. A
 * typed number arrives in number_changed and becomes the filter, to which the list answers through
 * the Document. A chosen row is only passed on to the owner; the form stays open until close is
 * called.
 */
#include "screens/contact_selector_form.h"

#include "foundation/keys.h"
#include "foundation/log.h"
#include "gfx/loaded_skin.h"
#include "model/document.h"
#include "platform/clock.h"
#include "shell/application.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"

namespace teldora {

void ContactSelectorForm::Role::on_click(Element& element, const ButtonClick&) {
  if (&element == m_form.m_cancel) {
    m_form.close(true);
  } else if (&element == m_form.m_open_keyboard) {
    m_form.open_keypad();
  }
}

// The helper views must exist before build_tree, which binds both. Registering with the skin comes
// last, so a missing node that throws leaves no listener behind: the destructor does not run for a
// half-constructed form.
ContactSelectorForm::ContactSelectorForm(LoadedSkin& skin, Document& document, ContactsListOwner& owner)
    : m_skin(skin), m_document(document), m_owner(owner) {
  m_contacts = std::make_unique<ContactsListView>(m_skin, *this, m_document);
  m_keypad = std::make_unique<KeyboardContainer>(m_skin, *this);
  build_tree();
  m_skin.add_listener(this);
}

ContactSelectorForm::~ContactSelectorForm() {
  m_skin.remove_listener(this);
  if (Application* app = Application::instance()) app->pop(this, false);
}

void ContactSelectorForm::build_tree() {
  build(m_skin, u"ContactSelectorForm");
  m_cancel = dynamic_cast<ButtonElement*>(bind_child(u"cancel", &m_role));
  if (!m_cancel) throw NodeNotFound(id(), u"cancel");
  m_open_keyboard = dynamic_cast<ButtonElement*>(bind_child(u"open_keyboard", &m_role));
  if (!m_open_keyboard) throw NodeNotFound(id(), u"open_keyboard");
  m_ruler = bind_observed(u"ContactsListRuler", nullptr);
  m_keypad_panel = bind_observed(u"KeyboardContainer", nullptr);
  m_keypad->bind(*this);
  m_contacts->bind(*this);
  // The panel starts hidden in every new tree, to match the visible ruler and keyboard button.
  m_keypad_panel->set_visible(false);
}

void ContactSelectorForm::open(bool animate) {
  // Whatever was typed before (here or on the main form) goes: the list
  // starts whole.
  if (keypad_open()) m_keypad->close(false);
  m_keypad->set_number(u"");
  log() << u"ContactSelectorForm: open\n";
  Application* app = Application::instance();
  // The stack check keeps an open form from being pushed twice; a second open only resets the
  // number.
  if (app && !app->on_stack(this)) app->push(this, animate ? Push::animate : Push::plain);
}

void ContactSelectorForm::close(bool animate) {
  log() << u"ContactSelectorForm: close\n";
  if (Application* app = Application::instance()) app->pop(this, animate);
}

bool ContactSelectorForm::is_open() const {
  const Application* app = Application::instance();
  return app && app->on_stack(this);
}

void ContactSelectorForm::open_keypad() {
  if (keypad_open()) return;
  m_ruler->show(false);
  m_open_keyboard->show(false);
  m_keypad->open(false);
}

// Undoes what open_keypad hid. The two must stay in step, or the ruler or the button stays lost
// after the keypad closes.
void ContactSelectorForm::keypad_closed() {
  m_open_keyboard->show(true);
  m_ruler->show(true);
}

void ContactSelectorForm::number_changed(const std::u16string& number) {
  Stopwatch watch;
  m_document.set_filter_string(number);
  log() << u"Document::get_instance()->set_filter_string() = " << watch.seconds() << u"\n";
}

void ContactSelectorForm::contact_chosen(const ContactEntry& entry) { m_owner.contact_chosen(entry); }

// Esc with the keypad open closes just the keypad; with it closed, Esc pops the form. Backspace
// goes back only without the keypad and otherwise travels on to the list and then to Form. Key
// releases skip this block.
bool ContactSelectorForm::on_key(const KeyEvent& event) {
  if (event.down) {
    if (event.code == KeySoftRight || event.code == KeyEsc ||
        (event.code == KeyBackspace && !keypad_open())) {
      if (keypad_open()) {
        m_keypad->close(true);
      } else {
        close(true);
      }
      return true;
    }
    const bool typed = (event.code >= Key0 && event.code <= Key9) || event.code == KeyStar ||
                       event.code == KeyPound;
    // The digit goes on to its key once the panel shows.
    if (typed && !keypad_open()) open_keypad();
  }
  if (m_contacts->on_key(event)) return true;
  return Form::on_key(event);
}

void ContactSelectorForm::reload_skin(LoadedSkin&) {
  // The number goes with the old tree; the filter goes with it so the two
  // agree.
  const bool had_number = !m_keypad->number().empty();
  build_tree();
  // Without a typed number the filter is left alone, which spares the shared Document a needless
  // change.
  if (had_number) m_document.set_filter_string(u"");
  if (Application* app = Application::instance(); app && app->on_stack(this)) app->lay_out(*this);
}

}  // namespace teldora
