#pragma once
// MainForm: the screen the user lives in, built from the skin's "Main": the
// three tabs "button_contacts", "button_favorits" and "button_recents" over
// one page area, the menu button "button_menu" with the main menu, the
// button "open_keyboard" that opens the dialling keypad over the contacts
// page, and the missed-call badge "recent_count" inside the recents tab.
// The contacts page is a ContactsListView (with its alphabet ruler, which
// slides away while the keypad is open), the favourites page a
// FavoritesView with the same rows, the recents page a RecentsContainer.
// It owns the contact card, and for a number to be saved (a later start's
// "open:NUMBER" that no contact has) the menu "NewOrUpdateContact", the
// field chooser in number mode and the contact selector: the number goes
// into a new contact or, under the chosen kind, into an existing one.
// Every command line first brings the user back to this form, closing what
// is on top; an editor open there saves what was typed.
//
// A contact made empty by "NewContact" is deleted again when its card is
// left with nothing entered, so the address book gathers no blank cards.
//
// It is the Application's listener once the splash has handed over:
// command lines of later starts ("contacts", "favorites", "recents",
// "open:NUMBER"), activation (new calls, the badge), a new screen size, and
// keys first (SOFT_LEFT opens the menu, SOFT_RIGHT goes back).
//
// Built on the start-up loader thread, then used on the UI thread only.
// Raises the node exceptions for a skin that lacks a node it needs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/skin_listener.h"
#include "model/refresh_hint.h"
#include "screens/contacts_list_view.h"
#include "screens/keyboard_container.h"
#include "screens/select_field_form.h"
#include "shell/application_listener.h"
#include "ui/binding_role.h"
#include "ui/form.h"
#include "ui/menu_provider.h"
#include "ui/multi_node_element.h"

namespace teldora {

class ContactForm;
class Document;
class ButtonElement;
class ContactSelectorForm;
class FavoritesView;
class RecentsContainer;
class ListElement;
class LoadedSkin;
class Menu;
class ReloadScreen;
struct ContactEntry;

class MainForm : public Form,
                 public ApplicationListener,
                 public MenuProvider,
                 public SkinListener,
                 public DocumentListener,
                 public KeypadListener,
                 public ContactsListOwner,
                 public FieldKindChooser {
 public:
  MainForm(LoadedSkin& skin, Document& document);
  ~MainForm() override;

  enum class Tab { Contacts, Favorites, Recents };

  Tab current_tab() const { return m_tab; }
  bool menu_open() const;
  bool keypad_open() const;
  Menu& menu() const { return *m_menu; }
  ContactsListView& contacts() const { return *m_contacts; }
  FavoritesView& favorites() const { return *m_favorites; }
  RecentsContainer& recents() const { return *m_recents; }
  ContactSelectorForm& selector() const { return *m_selector; }
  SelectFieldForm& field_chooser() const { return *m_field_chooser; }
  // The number waiting to be saved into a new or an existing contact.
  const std::u16string& pending_number() const { return m_pending_number; }
  MultiNodeElement* tab_button(Tab tab) const;
  MultiNodeElement* menu_button() const { return m_button_menu; }
  Element* badge() const { return m_recent_count; }
  Element* page(Tab tab) const;

  // What the tabs and the menu button do when clicked.
  void click(MultiNodeElement& multinode);
  // The keypad over the contacts page, with the ruler and "open_keyboard"
  // hidden while it shows.
  void open_keypad();
  void close_keypad(bool animate);
  // The typed number and with it the contacts filter, through the keypad,
  // so the two never disagree.
  void set_number(const std::u16string& number);

  // Keys: Up, Down and Enter go to the contacts list while its page shows,
  // the rest through the tree (the buttons' bound keys).
  bool on_key(const KeyEvent& event) override;

  // The missed calls: frame 2 of the recents tab with the count as its
  // caption and the badge shown, or the badge hidden. Seeing the recents
  // tab marks the calls as seen.
  void refresh_badge();

  // ApplicationListener
  void on_command_line(const std::u16string& text) override;
  bool on_close() override { return true; }
  void on_screen_popped(Element* screen) override;
  void on_resolution_changed() override;
  void on_activate() override;
  bool on_app_key(const KeyEvent& key) override;

  // MenuProvider: the main menu and every command in it.
  void get_menu(intptr_t context, const std::u16string& name, std::u16string& caption,
                std::vector<MenuEntry>& entries) override;

  // Rebuilds the tree from the new skin or with the new texts, keeping the
  // tab and where the lists were.
  void reload_skin(LoadedSkin& skin) override;

  // The call log's changes reach the badge.
  void on_document_refresh(const RefreshHint& hint) override;

  // KeypadListener: the typed number is the Document's filter; a call is
  // logged (and the number kept) until calls are placed.
  void number_changed(const std::u16string& number) override;
  void keypad_closed() override;
  void call(const std::u16string& number) override;
  // ContactsListOwner: the chosen contact's card.
  void contact_chosen(const ContactEntry& entry) override { open_contact(entry); }
  // Back to the main form, the keypad's number cleared, the card in view
  // mode.
  void open_contact(const ContactEntry& entry);
  // An empty contact made in the store, its card opened in edit mode.
  void new_contact();
  // The pending number under the kind chosen: into the existing contact
  // (its card then shows it), or into a new contact whose card opens in
  // edit mode.
  void kind_chosen(SelectFieldForm& form, std::optional<uint32_t> contact_id, FieldKind kind) override;
  ContactForm& card() const { return *m_card; }
  KeyboardContainer& keypad() const { return *m_keypad; }

 private:
  class TabRole : public MultiNodeRole {
   public:
    explicit TabRole(MainForm& form) : m_form(form) {}
    void on_click(Element& element, const ButtonClick& click) override;
    void on_frame_changed(MultiNodeElement&, bool) override {}

   private:
    MainForm& m_form;
  };
  // Where the contact selector's choice goes: the contact that a pending
  // number is to be added to.
  class SelectorOwner : public ContactsListOwner {
   public:
    explicit SelectorOwner(MainForm& form) : m_form(form) {}
    void contact_chosen(const ContactEntry& entry) override;

   private:
    MainForm& m_form;
  };
  class KeypadButtonRole : public ButtonRole {
   public:
    explicit KeypadButtonRole(MainForm& form) : m_form(form) {}
    void on_click(Element& element, const ButtonClick& click) override;

   private:
    MainForm& m_form;
  };

  void build_tree();
  void select_tab(Tab tab);
  void show_pages();
  void open_menu();
  void return_to_main_form();
  // Makes the contact in the store and opens its card in edit mode.
  bool create_and_open(Contact contact);
  void add_number_to(uint32_t contact_id, FieldKind kind);
  // Deletes the contact "NewContact" made when its card has been left
  // with nothing in it.
  void discard_if_blank();
  void push_reload_screen();
  void main_menu(std::vector<MenuEntry>& entries) const;
  // The confirmed test commands; false for other names.
  bool run_test_command(const std::u16string& name, std::u16string& caption,
                        std::vector<MenuEntry>& entries);
  bool catalog_menu(const std::u16string& name, std::vector<MenuEntry>& entries);
  void about();

  LoadedSkin& m_skin;
  Document& m_document;
  TabRole m_tab_role{*this};
  KeypadButtonRole m_keypad_role{*this};
  SelectorOwner m_selector_owner{*this};
  std::unique_ptr<ReloadScreen> m_reload;
  std::unique_ptr<ContactForm> m_card;
  std::unique_ptr<SelectFieldForm> m_field_chooser;
  std::unique_ptr<ContactSelectorForm> m_selector;
  std::unique_ptr<ContactsListView> m_contacts;
  std::unique_ptr<RecentsContainer> m_recents;
  std::unique_ptr<FavoritesView> m_favorites;
  std::unique_ptr<KeyboardContainer> m_keypad;
  std::unique_ptr<Menu> m_menu;

  // Bound in the current tree.
  MultiNodeElement* m_button_contacts = nullptr;
  MultiNodeElement* m_button_favorits = nullptr;
  MultiNodeElement* m_button_recents = nullptr;
  MultiNodeElement* m_button_menu = nullptr;
  ButtonElement* m_open_keyboard = nullptr;
  Element* m_ruler = nullptr;
  Element* m_recent_count = nullptr;
  Element* m_contacts_page = nullptr;
  Element* m_favorites_page = nullptr;
  Element* m_recents_page = nullptr;
  Element* m_keypad_panel = nullptr;
  ListElement* m_contacts_list = nullptr;

  Tab m_tab = Tab::Contacts;
  std::u16string m_pending_number;
  // The contact "NewContact" made, while its card shows it.
  std::optional<uint32_t> m_blank_contact;
};

}  // namespace teldora
