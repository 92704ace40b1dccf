/*
 * Runs a pop-up menu whose entries come from a provider and whose rows come from a list that uses
 * the menu as its adapter. Clicking an enabled row calls open again, which fetches new entries and
 * either refreshes the rows or rebuilds them. The list asks create_item for rows later, as it
 * refills, so m_entries has to be in place by then. A skin reload builds the element tree again
 * but keeps the entries.
 */
#include "ui/menu.h"

#include "gfx/loaded_skin.h"
#include "ui/text_element.h"
#include "skin/node_exceptions.h"
#include "ui/app_services.h"
#include "ui/list_element.h"
#include "ui/menu_item.h"
#include "ui/menu_provider.h"
#include "ui/menu_root.h"

namespace teldora {

Menu::Menu(LoadedSkin& skin, intptr_t context, MenuProvider* provider, std::u16string node_name,
           std::u16string item_node_name)
    : m_skin(skin),
      m_root(std::make_unique<MenuRoot>(*this)),
      m_context(context),
      m_node_name(std::move(node_name)),
      m_item_node_name(std::move(item_node_name)),
      m_provider(provider) {
  // Registering comes after build: if build throws, the destructor does not run and no listener is
  // left registered.
  build();
  m_skin.add_listener(this);
}

Menu::~Menu() {
  m_skin.remove_listener(this);
  if (AppServices* services = AppServices::instance()) services->pop(m_root.get(), false);
  // The items point at the entries: they go before the entries do.
  m_root.reset();
}

Element& Menu::root() const { return *m_root; }

std::u16string Menu::translated(const std::u16string& key) const {
  return m_skin.language().value(key);
}

void Menu::build() {
  m_root->set_visible(false);
  m_list = nullptr;
  m_panel = nullptr;
  m_caption_text = nullptr;
  if (!m_root->load_from_named_node(m_skin, m_node_name)) throw NodeNotFoundInSkin(m_node_name);
  m_panel = m_root->find_descendant(u"panel");
  if (!m_panel) throw NodeNotFound(m_root->id(), u"panel");
  m_panel->set_observer(nullptr);
  if (Element* caption = m_root->find_descendant(u"caption")) {
    caption->set_observer(nullptr);
    m_caption_text = dynamic_cast<TextElement*>(caption);
  }
  m_list = dynamic_cast<ListElement*>(m_root->find_descendant(u"vlist"));
  if (!m_list) throw NodeNotFound(m_root->id(), u"vlist");
  m_list->set_adapter(this);
}

void Menu::reload_skin(LoadedSkin&) {
  AppServices* services = AppServices::instance();
  // Read before build, which hides the root.
  const bool open = services && m_root->visible();
  build();
  // set_adapter in build reuses the list's own count, so the number of entries is set here.
  m_list->set_count(int32_t(m_entries.size()));
  if (open) {
    m_root->set_visible(true);
    services->lay_out(*m_root);
  }
}

void Menu::open(const std::u16string& name, const std::u16string& caption, MenuOpen how) {
  std::u16string shown_caption = caption.empty() ? translated(name) : caption;
  std::vector<MenuEntry> entries;
  if (m_provider) m_provider->get_menu(m_context, name, shown_caption, entries);
  // Moving the vector keeps the old entries at their addresses, so items pointing at them stay
  // valid until the list has rebound or deleted those items.
  std::vector<MenuEntry> old = std::move(m_entries);
  m_entries = std::move(entries);

  bool unchanged = how == MenuOpen::InPlace && old.size() == m_entries.size();
  // Only names are compared, so an entry whose enabled flag alone changed still counts as
  // unchanged and is just refreshed. The size test above keeps the index within both vectors.
  for (size_t i = 0; unchanged && i < old.size(); ++i) unchanged = old[i].name == m_entries[i].name;

  if (m_caption_text) m_caption_text->set_own_text(shown_caption);
  if (unchanged) {
    m_list->refresh_all();
    return;
  }
  // Hidden until the new rows are counted and laid out, so that show(true) below starts from a
  // hidden panel.
  m_panel->set_visible(false);
  m_list->set_count(int32_t(m_entries.size()));
  AppServices* services = AppServices::instance();
  if (m_entries.empty()) {
    if (services) services->pop(m_root.get(), true);
    return;
  }
  if (services) {
    if (how == MenuOpen::Push) {
      services->push(m_root.get(), Push::overlay | Push::animate);
    } else {
      services->lay_out(*m_root);
    }
  }
  m_panel->show(true);
}

void Menu::close() {
  if (AppServices* services = AppServices::instance()) services->pop(m_root.get(), true);
}

void Menu::on_item_click(ListElement&, const ListItemClick& click) {
  if (click.index < 0 || click.index >= int32_t(m_entries.size())) return;
  // A copy: opening replaces the entries.
  const MenuEntry entry = m_entries[size_t(click.index)];
  if (entry.enabled) open(entry.name, entry.caption, MenuOpen::InPlace);
}

std::unique_ptr<ListItem> Menu::create_item(ListElement&, int32_t index) {
  if (index < 0 || index >= int32_t(m_entries.size())) return nullptr;
  return std::make_unique<MenuItem>(*this);
}

}  // namespace teldora
