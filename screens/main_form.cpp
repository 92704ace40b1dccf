#include "screens/main_form.h"

#include <algorithm>
#include <utility>

#include "actions/actions.h"
#include "actions/hand_off_uri.h"
#include "foundation/file.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "gfx/loaded_skin.h"
#include "model/call_log.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "platform/clock.h"
#include "platform/utf.h"
#include "screens/contact_form.h"
#include "screens/contact_names.h"
#include "screens/contact_selector_form.h"
#include "screens/favorites_view.h"
#include "screens/recents_container.h"
#include "screens/reload_screen.h"
#include "screens/select_field_form.h"
#include "screens/user_message.h"
#include "shell/application.h"
#include "shell/catalog.h"
#include "shell/catalog_skin.h"
#include "shell/language_text.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"
#include "ui/list_element.h"
#include "ui/menu.h"

#ifndef TELDORA_VERSION
#define TELDORA_VERSION "0"
#endif

namespace teldora {

namespace {

constexpr char16_t kApp[] = u"Teldora";
constexpr char16_t kCancelNode[] = u"MenuElementRed";

MenuEntry entry(std::u16string name, std::u16string item_node = {}) {
  MenuEntry e;
  e.name = std::move(name);
  e.item_node = std::move(item_node);
  return e;
}

MenuEntry cancel_entry() { return entry(u"Cancel", kCancelNode); }

// The test commands (offered while the log is on) change the address book
// only once confirmed in a sub-menu of their own.
struct TestCommand {
  const char16_t* name;
  const char16_t* confirmed;
};
constexpr TestCommand kTestCommands[] = {
    {u"AddContacts", u"ReallyAddContacts"},
    {u"BindContacts", u"ReallyBindContacts"},
    {u"EraseContacts", u"ReallyEraseContacts"},
};

constexpr int kTestContacts = 100;

// The badge is a text of its own or a group with a "#text" inside.
void set_badge_text(Element& badge, const std::u16string& text) {
  badge.set_text(badge.id(), text);
  badge.set_text(u"#text", text);
}


// A card that holds nothing a person entered: no name, no field, no photo,
// nothing else another program added; only what a new card is made with.
bool blank_card(std::string_view bytes) {
  const VCardText card = parse_vcard(bytes);
  if (!card.has_card || !card.has_end) return false;
  for (const VCardProperty& p : card.properties) {
    if (!p.valid) return false;
    if (p.depth != 1) return false;
    if (p.name == "VERSION" || p.name == "PRODID" || p.name == "UID" || p.name == "REV") continue;
    if (p.name == "N" && p.value.find_first_not_of("; \t") == std::string::npos) continue;
    if (p.name == "FN" && p.value.find_first_not_of(" \t") == std::string::npos) continue;
    return false;
  }
  const Contact read = read_vcard(card).contact;
  return read.first_name.empty() && read.last_name.empty() && read.company.empty() && read.fields.empty();
}

std::u16string trimmed(std::u16string_view text) {
  constexpr std::u16string_view kBlanks = u" \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::u16string_view::npos) return {};
  return std::u16string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace

void MainForm::TabRole::on_click(Element& element, const ButtonClick&) {
  if (auto* multinode = dynamic_cast<MultiNodeElement*>(&element)) m_form.click(*multinode);
}

void MainForm::KeypadButtonRole::on_click(Element&, const ButtonClick&) { m_form.open_keypad(); }

void MainForm::SelectorOwner::contact_chosen(const ContactEntry& entry) {
  log() << u"MainForm: chosen for the number: " << entry.contact.id << u" " << display_name(entry.contact)
        << u"\n";
  // The selector stays below: backing out of the chooser goes back to it.
  m_form.m_field_chooser->open(entry.contact.id, &m_form, true);
}

MainForm::MainForm(LoadedSkin& skin, Document& document) : m_skin(skin), m_document(document) {
  Stopwatch watch;
  m_reload = std::make_unique<ReloadScreen>(m_skin);
  m_card = std::make_unique<ContactForm>(m_skin, m_document);
  m_field_chooser = std::make_unique<SelectFieldForm>(m_skin, m_document);
  m_contacts = std::make_unique<ContactsListView>(m_skin, *this, m_document);
  m_recents = std::make_unique<RecentsContainer>(m_skin, m_document);
  m_favorites = std::make_unique<FavoritesView>(m_skin, m_document);
  m_keypad = std::make_unique<KeyboardContainer>(m_skin, *this);
  // The tree first: a skin without "Main" is named as such.
  build_tree();
  m_selector = std::make_unique<ContactSelectorForm>(m_skin, m_document, m_selector_owner);
  m_menu = std::make_unique<Menu>(m_skin, 0, this, u"Menu", u"MenuElement");
  m_skin.add_listener(this);
  m_document.add_listener(this);
  log() << u"MainForm() = " << watch.seconds() << u"\n";
}

MainForm::~MainForm() {
  // Leaving the program leaves the card too.
  if (m_card->is_open()) discard_if_blank();
  m_field_chooser->forget_chooser(this);
  m_document.remove_listener(this);
  m_skin.remove_listener(this);
  if (Application* app = Application::instance()) {
    app->pop(m_reload.get(), false);
    m_menu->close();
    if (app->listener() == this) app->set_listener(nullptr);
  }
}

void MainForm::build_tree() {
  build(m_skin, u"Main");
  m_contacts->bind(*this);
  m_favorites->bind(*this);
  m_recents->bind(*this);
  m_contacts_page = m_contacts->container();
  m_contacts_list = m_contacts->list();
  m_favorites_page = m_favorites->container();
  m_recents_page = m_recents->container();
  m_keypad_panel = bind_observed(u"KeyboardContainer", nullptr);
  m_keypad->bind(*this);

  auto multinode = [this](std::u16string_view id) {
    auto* found = dynamic_cast<MultiNodeElement*>(bind_child(id, &m_tab_role));
    if (!found) throw NodeNotFound(this->id(), std::u16string(id));
    return found;
  };
  m_button_contacts = multinode(u"button_contacts");
  m_button_favorits = multinode(u"button_favorits");
  m_button_recents = multinode(u"button_recents");
  m_button_menu = multinode(u"button_menu");
  m_open_keyboard = dynamic_cast<ButtonElement*>(bind_child(u"open_keyboard", &m_keypad_role));
  if (!m_open_keyboard) throw NodeNotFound(id(), u"open_keyboard");
  m_ruler = bind_observed(u"ContactsListRuler", nullptr);
  m_recent_count = m_button_recents->find_descendant(u"recent_count");
  if (!m_recent_count) throw NodeNotFound(u"button_recents", u"recent_count");

  m_recents_page->set_visible(false);
  m_favorites_page->set_visible(false);
  m_keypad_panel->set_visible(false);
  m_tab = Tab::Contacts;
  m_button_contacts->select(1, false);
  refresh_badge();
}

MultiNodeElement* MainForm::tab_button(Tab tab) const {
  switch (tab) {
    case Tab::Contacts: return m_button_contacts;
    case Tab::Favorites: return m_button_favorits;
    case Tab::Recents: return m_button_recents;
  }
  return nullptr;
}

Element* MainForm::page(Tab tab) const {
  switch (tab) {
    case Tab::Contacts: return m_contacts_page;
    case Tab::Favorites: return m_favorites_page;
    case Tab::Recents: return m_recents_page;
  }
  return nullptr;
}

bool MainForm::menu_open() const {
  const Application* app = Application::instance();
  return app && app->on_stack(&m_menu->root());
}

bool MainForm::keypad_open() const { return m_keypad->is_open(); }

void MainForm::click(MultiNodeElement& multinode) {
  tab_button(m_tab)->select(0, false);
  if (&multinode == m_button_contacts) {
    if (m_contacts_page->visible() && keypad_open()) {
      close_keypad(true);
    } else if (m_tab == Tab::Contacts) {
      open_keypad();
    }
    m_tab = Tab::Contacts;
    set_number(u"");
  } else if (&multinode == m_button_favorits) {
    m_tab = Tab::Favorites;
  } else if (&multinode == m_button_recents) {
    m_tab = Tab::Recents;
  } else if (&multinode == m_button_menu) {
    open_menu();
    return;
  }
  refresh_badge();
  tab_button(m_tab)->select(1, false);
  show_pages();
}

void MainForm::select_tab(Tab tab) { click(*tab_button(tab)); }

void MainForm::show_pages() {
  for (Tab tab : {Tab::Contacts, Tab::Favorites, Tab::Recents})
    page(tab)->set_visible(tab_button(tab)->current() == 1);
  if (m_tab != Tab::Contacts && keypad_open()) close_keypad(false);
  log() << u"MainForm: tab " << tab_button(m_tab)->id() << u"\n";
}

void MainForm::open_menu() {
  m_button_menu->select(1, false);
  m_menu->open(u"MainMenu", u"", MenuOpen::Push);
}

void MainForm::open_keypad() {
  if (keypad_open()) return;
  m_ruler->show(false);
  m_open_keyboard->show(false);
  m_keypad->open(true);
}

// The keypad empties its number (and so the filter) before it closes.
void MainForm::close_keypad(bool animate) { m_keypad->close(animate); }

void MainForm::keypad_closed() {
  m_open_keyboard->show(true);
  m_ruler->show(true);
}

void MainForm::set_number(const std::u16string& number) { m_keypad->set_number(number); }

bool MainForm::on_key(const KeyEvent& event) {
  if (m_tab == Tab::Contacts && m_contacts->on_key(event)) return true;
  if (m_tab == Tab::Recents && m_recents->on_key(event)) return true;
  return Form::on_key(event);
}

void MainForm::number_changed(const std::u16string& number) {
  Stopwatch watch;
  m_document.set_filter_string(number);
  log() << u"Document::get_instance()->set_filter_string() = " << watch.seconds() << u"\n";
}

void MainForm::call(const std::u16string& number) {
  if (number.empty()) {
    log() << u"MainForm: call: no number\n";
    return;
  }
  if (!actions::make_call(number)) {
    // The number stays on the keypad, to be mended or called once a phone
    // program is there.
    log() << u"MainForm: call " << number << u" failed\n";
    const bool one_number = actions::phone_number(number).has_value();
    if (Application* app = Application::instance())
      app->main_window().window().message_box(kApp, text(one_number ? u"NoPhoneProgram" : u"NotAPhoneNumber"));
    return;
  }
  log() << u"MainForm: call " << number << u" handed over\n";
  set_number(u"");
}

void MainForm::open_contact(const ContactEntry& chosen) {
  log() << u"MainForm: open contact " << chosen.contact.id << u" " << display_name(chosen.contact) << u"\n";
  // The entry stays where it is while the screens above close.
  const uint32_t id = chosen.contact.id;
  return_to_main_form();
  set_number(u"");
  const ContactEntry* entry = m_document.find_entry(id);
  if (!entry) return;
  m_card->open(*entry, false);
  if (!m_document.filter_words().empty()) m_document.set_filter_string(u"");
}

void MainForm::new_contact() {
  return_to_main_form();
  if (create_and_open(Contact{})) m_blank_contact = m_card->entry().contact.id;
}

bool MainForm::create_and_open(Contact contact) {
  if (!m_document.store().create_contact(contact)) {
    tell_user(u"SaveFailed");
    return false;
  }
  log() << u"MainForm: new contact " << int64_t(contact.id) << u"\n";
  // The store's report of the new card comes later; the card shows the
  // contact as made until then, and takes the Document's entry when it
  // comes.
  ContactEntry entry;
  entry.contact = std::move(contact);
  m_card->open(entry, true);
  return true;
}

void MainForm::kind_chosen(SelectFieldForm&, std::optional<uint32_t> contact_id, FieldKind kind) {
  if (m_pending_number.empty()) return;
  log() << u"MainForm: the number " << m_pending_number << u" as " << field_kind_name(kind) << u"\n";
  if (contact_id) {
    add_number_to(*contact_id, kind);
    return;
  }
  return_to_main_form();
  Contact contact;
  contact.fields.emplace_back(kind, m_pending_number);
  create_and_open(std::move(contact));
}

void MainForm::add_number_to(uint32_t contact_id, FieldKind kind) {
  const ContactEntry* entry = m_document.find_entry(contact_id);
  if (!entry) {
    m_selector->close(true);
    tell_user(u"ContactGone");
    return;
  }
  // The contact as it is now, not as it was when it was chosen.
  Contact base = entry->contact;
  base.photo.reset();
  if (base.field(kind)) {
    // Another program gave it that kind meanwhile: its number stays. The
    // chooser closes onto the selector, where the user can choose again.
    log() << u"MainForm: " << field_kind_name(kind) << u" taken meanwhile\n";
    tell_user(u"NumberKindTaken", text(field_kind_name(kind)));
    return;
  }
  Contact edited = base;
  edited.fields.emplace_back(kind, m_pending_number);
  m_selector->close(true);
  if (!tell_if_failed(m_document.store().update_contact(base, edited))) return;
  // The card shows the new field once the store's change comes back.
  open_contact(*entry);
}

void MainForm::discard_if_blank() {
  if (!m_blank_contact) return;
  const uint32_t id = *std::exchange(m_blank_contact, std::nullopt);
  ContactStore& store = m_document.store();
  const std::u16string file = store.file_of(id);
  if (file.empty()) return;
  // What the card's file holds now: the editors write at once, so a name
  // just typed is there even before the Document has heard of it.
  const std::optional<std::string> bytes = store.folder().read(file, ContactStore::kMaxCardBytes);
  if (!bytes || !blank_card(*bytes)) return;
  log() << u"MainForm: the new contact " << int64_t(id) << u" was left empty: deleted\n";
  store.delete_contact(id);
}

void MainForm::refresh_badge() {
  CallLog& calls = m_document.call_log();
  const uint32_t count = calls.missed_call_count();
  if (count == 0) {
    m_button_recents->select(m_tab == Tab::Recents ? 1 : 0, false);
    for (size_t i = 0; i < m_button_recents->frame_count(); ++i)
      if (ButtonElement* frame = m_button_recents->frame_button(i)) frame->set_caption(u"");
    set_badge_text(*m_recent_count, u"");
    m_recent_count->set_visible(false);
    return;
  }
  if (m_tab == Tab::Recents) calls.reset_missed_call_count();
  else m_button_recents->select(2, false);
  const std::u16string caption = format_int(int64_t(count));
  for (size_t i = 0; i < m_button_recents->frame_count(); ++i)
    if (ButtonElement* frame = m_button_recents->frame_button(i)) frame->set_caption(caption);
  set_badge_text(*m_recent_count, caption);
  m_recent_count->set_visible(true);
}

void MainForm::on_document_refresh(const RefreshHint& hint) {
  if (hint.kind == RefreshKind::recent_add && m_document.load_done()) refresh_badge();
}

void MainForm::on_activate() {
  m_document.reload_call_log();
  m_recents->refresh_day();
  refresh_badge();
}

void MainForm::on_resolution_changed() {
  if (Application* app = Application::instance())
    app->set_fullscreen(app->main_window().device_screen().orientation);
}

void MainForm::on_screen_popped(Element* screen) {
  // However the menu closed (a command, Cancel, Backspace), the menu
  // button shows it is closed.
  if (screen == &m_menu->root() && m_button_menu) m_button_menu->select(0, false);
  if (screen == m_card.get()) discard_if_blank();
}

bool MainForm::on_app_key(const KeyEvent& key) {
  Application* app = Application::instance();
  if (!app || !key.down) return false;
  if (key.code == KeySoftLeft && app->top() == this) {
    open_menu();
    return true;
  }
  // A digit on the contacts tab opens the keypad and goes on to its key, so
  // typing to find needs no tap first.
  const bool typed = (key.code >= Key0 && key.code <= Key9) || key.code == KeyStar || key.code == KeyPound;
  if (typed && key.first && app->top() == this && m_tab == Tab::Contacts && !keypad_open()) {
    open_keypad();
    return false;
  }
  if (key.code == KeySoftRight) {
    if (menu_open()) {
      m_menu->close();
      return true;
    }
    if (app->top() == this && keypad_open()) {
      close_keypad(true);
      return true;
    }
  }
  return false;
}

void MainForm::return_to_main_form() {
  Application* app = Application::instance();
  if (!app || !app->on_stack(this)) return;
  // The cards leave through their editors' save; the number's chooser and
  // the selector simply close.
  m_card->close_saving();
  m_favorites->card().close_saving();
  m_field_chooser->close();
  if (m_selector->is_open()) m_selector->close(true);
  while (app->top() && app->top() != this) {
    Element* top = app->top();
    if (top == &m_menu->root()) m_menu->close();
    else app->pop(top, true);
    if (app->top() == top) break;  // nothing more can be closed
  }
}

void MainForm::on_command_line(const std::u16string& text) {
  ApplicationListener::on_command_line(text);  // to the front
  log() << u"MainForm: command line " << text << u"\n";
  if (text == u"recents" || text == u"favorites" || text == u"contacts") {
    return_to_main_form();
    select_tab(text == u"recents" ? Tab::Recents : text == u"favorites" ? Tab::Favorites : Tab::Contacts);
    return;
  }
  constexpr std::u16string_view kOpen = u"open:";
  const size_t at = text.find(kOpen);
  if (text.size() <= kOpen.size() || at == std::u16string::npos) return;
  const std::u16string number = trimmed(std::u16string_view(text).substr(at + kOpen.size()));
  // Whatever shows goes first (an editor saving what was typed), so that
  // no menu or card opens over another.
  return_to_main_form();
  if (number.empty()) {
    new_contact();
  } else if (ContactEntry* found = m_document.find_by_number(number)) {
    close_keypad(false);
    open_contact(*found);
  } else {
    log() << u"MainForm: no contact has the number " << number << u"\n";
    m_pending_number = number;
    m_menu->open(u"NewOrUpdateContact", u"", MenuOpen::Push);
  }
}

void MainForm::main_menu(std::vector<MenuEntry>& entries) const {
  entries.push_back(entry(u"Magic4Buttons", u"MenuElement4Buttons"));
  entries.push_back(entry(u"NewContact"));
  if (log_enabled())
    for (const TestCommand& command : kTestCommands) entries.push_back(entry(command.name));
  entries.push_back(entry(u"Sort"));
  if (more_than_one_language()) entries.push_back(entry(u"Language"));
  if (more_than_one_skin()) entries.push_back(entry(u"Skin"));
  entries.push_back(cancel_entry());
}

bool MainForm::run_test_command(const std::u16string& name, std::u16string& caption,
                                std::vector<MenuEntry>& entries) {
  for (const TestCommand& command : kTestCommands) {
    // Only while the log is on, as the entries themselves.
    if (!log_enabled()) return false;
    if (name == command.name) {
      // What will happen, and the way out.
      caption = text(command.name);
      entries.push_back(entry(command.confirmed));
      entries.push_back(cancel_entry());
      return true;
    }
    if (name != command.confirmed) continue;
    log() << u"MainForm: " << name << u"\n";
    if (name == u"ReallyAddContacts") m_document.store().add_test_contacts(kTestContacts);
    else if (name == u"ReallyEraseContacts") m_document.store().erase_contacts();
    else m_document.bind_contacts();
    return true;
  }
  return false;
}

bool MainForm::catalog_menu(const std::u16string& name, std::vector<MenuEntry>& entries) {
  Application* app = Application::instance();
  LoadedSkinCatalog catalog(m_skin, [app] { return app ? app->client_area() : ScreenInfo{}; });
  std::vector<CatalogEntry> found;
  const bool language = name == u"Language" || name.starts_with(u"Language#");
  const bool switched = language ? language_menu(catalog, kApp, name, found, kCancelNode)
                                 : skin_menu(catalog, kApp, name, found, kCancelNode);
  for (const CatalogEntry& c : found) {
    MenuEntry e = entry(c.name, c.item_node);
    e.caption = c.caption;
    e.checked = c.checked;
    entries.push_back(std::move(e));
  }
  if (switched) {
    log() << u"MainForm: switched to " << name << u"\n";
    push_reload_screen();
  }
  return language || name == u"Skin" || name.starts_with(u"Skin#");
}

void MainForm::push_reload_screen() {
  // The keypad's number (and with it the filter) goes with the old tree,
  // so the two agree after the rebuild.
  close_keypad(false);
  set_number(u"");
  if (Application* app = Application::instance()) app->push(m_reload.get(), Push::overlay | Push::animate);
}

void MainForm::about() {
  Application* app = Application::instance();
  const std::u16string message = std::u16string(kApp) + u" " + from_utf8(TELDORA_VERSION) +
                                 u"\n" + text(u"AboutText");
  log() << u"MainForm: About\n";
  if (app) app->main_window().window().message_box(kApp, message);
}

void MainForm::get_menu(intptr_t, const std::u16string& name, std::u16string& caption,
                        std::vector<MenuEntry>& entries) {
  Application* app = Application::instance();
  if (name == u"MainMenu") {
    main_menu(entries);
  } else if (name == u"Sort") {
    for (const char16_t* order : {u"SortByFirstname", u"SortByLastname", u"SortByCompany"})
      entries.push_back(entry(order));
    entries[size_t(std::clamp(m_document.sorting(), 0, 2))].checked = true;
    entries.push_back(cancel_entry());
  } else if (name == u"SortByFirstname" || name == u"SortByLastname" || name == u"SortByCompany") {
    m_document.set_sorting(name == u"SortByFirstname" ? 0 : name == u"SortByLastname" ? 1 : 2);
    log() << u"MainForm: " << name << u"\n";
  } else if (name == u"NewContact") {
    new_contact();
  } else if (name == u"NewOrUpdateContact") {
    // The number to be saved is the menu's title: the user sees what the
    // entries would save.
    caption = m_pending_number;
    entries.push_back(entry(u"Add2NewContact"));
    entries.push_back(entry(u"Add2Existing"));
    entries.push_back(cancel_entry());
  } else if (name == u"Add2NewContact") {
    // The menu goes first, so that the next screen is pushed over this one.
    m_menu->close();
    m_field_chooser->open(std::nullopt, this, true);
  } else if (name == u"Add2Existing") {
    m_menu->close();
    // The filter is shared: the main form's keypad goes with its number, so
    // that nothing here shows a number the filter no longer follows.
    close_keypad(false);
    m_selector->open();
  } else if (name == u"About") {
    about();
  } else if (name == u"Help") {
    const std::u16string page = u"%app_path%/" + text(u"Help_link");
    log() << u"MainForm: Help " << page << u"\n";
    execute_file(page, u"");
  } else if (name == u"Minimize") {
    if (app) app->minimize();
  } else if (name == u"Exit") {
    if (app) app->quit();
  } else if (!run_test_command(name, caption, entries)) {
    catalog_menu(name, entries);
  }
  std::u16string names;
  for (const MenuEntry& e : entries) names += u" " + e.name;
  log() << u"MainForm: menu " << name << u":" << names << u"\n";
}

void MainForm::reload_skin(LoadedSkin&) {
  const Tab tab = m_tab;
  const double favorites_offset = m_favorites->list() ? m_favorites->list()->offset() : 0.0;
  const double contacts_offset = m_contacts_list ? m_contacts_list->offset() : 0.0;
  const double recents_offset = m_recents->list() ? m_recents->list()->offset() : 0.0;
  build_tree();
  if (tab != Tab::Contacts) select_tab(tab);
  // The lists refill at their next tick; they start where they were.
  m_favorites->list()->set_offset(favorites_offset);
  m_contacts_list->set_offset(contacts_offset);
  m_recents->list()->set_offset(recents_offset);
  if (Application* app = Application::instance(); app && app->on_stack(this)) app->lay_out(*this);
}

}  // namespace teldora
