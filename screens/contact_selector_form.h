#pragma once
// ContactSelectorForm: picks an existing contact, for adding a phone number
// to it. The contacts list with its alphabet ruler on a screen of its own
// ("ContactSelectorForm"), with a back button "cancel" and the dialling
// keypad (its own "KeyboardContainer", opened by "open_keyboard") for
// type-to-find; the keypad has no call button here. The filter is the
// Document's one, shared with the main form's contacts list.
//
// Made once by its owner and reused: open() starts every time with an
// empty filter and the full list; the chosen contact goes to the owner.
// Raises the node exceptions for a skin that lacks what it binds.

#include <memory>
#include <string>

#include "gfx/skin_listener.h"
#include "screens/contacts_list_view.h"
#include "screens/keyboard_container.h"
#include "ui/binding_role.h"
#include "ui/form.h"

namespace teldora {

class ButtonElement;
class Document;
class LoadedSkin;

class ContactSelectorForm : public Form,
                            public SkinListener,
                            public KeypadListener,
                            public ContactsListOwner {
 public:
  // skin, document and owner outlive the form.
  ContactSelectorForm(LoadedSkin& skin, Document& document, ContactsListOwner& owner);
  ~ContactSelectorForm() override;

  // Empties the keypad's number, and with it the filter, and pushes the
  // form (with its transition when animate).
  void open(bool animate = true);
  // Pops the form; the filter stays as typed.
  void close(bool animate = true);
  bool is_open() const;

  void open_keypad();
  bool keypad_open() const { return m_keypad->is_open(); }
  ContactsListView& contacts() const { return *m_contacts; }
  KeyboardContainer& keypad() const { return *m_keypad; }

  // Up, Down and Enter go to the list; the soft right key, Esc and
  // Backspace go back (closing the keypad first); a digit opens the keypad
  // and types into it.
  bool on_key(const KeyEvent& event) override;

  // Rebuilds the tree from the new skin or with the new texts.
  void reload_skin(LoadedSkin& skin) override;

  // KeypadListener: the typed number is the Document's filter.
  void number_changed(const std::u16string& number) override;
  void keypad_closed() override;
  void call(const std::u16string&) override {}
  // ContactsListOwner: straight to the owner.
  void contact_chosen(const ContactEntry& entry) override;

 private:
  class Role : public ButtonRole {
   public:
    explicit Role(ContactSelectorForm& form) : m_form(form) {}
    void on_click(Element& element, const ButtonClick& click) override;

   private:
    ContactSelectorForm& m_form;
  };

  void build_tree();

  LoadedSkin& m_skin;
  Document& m_document;
  ContactsListOwner& m_owner;
  Role m_role{*this};
  std::unique_ptr<ContactsListView> m_contacts;
  std::unique_ptr<KeyboardContainer> m_keypad;

  // Bound in the current tree.
  ButtonElement* m_cancel = nullptr;
  ButtonElement* m_open_keyboard = nullptr;
  Element* m_ruler = nullptr;
  Element* m_keypad_panel = nullptr;
};

}  // namespace teldora
