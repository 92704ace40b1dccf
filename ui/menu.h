#pragma once
// Menu: a pop-up list of commands drawn over the current screen, built from
// the skin node "Menu" (by default) with a "panel" that enters with its own
// transition, an optional text "caption" and a list "vlist" whose items are
// built from an item node ("MenuElement" by default, or the entry's own).
//
// Its content comes from its owner, a MenuProvider, each time it opens or
// an entry is chosen: a sub-menu's entries replace the list in the same
// pop-up (the panel re-enters); a command lets the owner run it, and the
// owner's empty answer closes the menu. Reopening with the same names only
// refreshes the items (a changed check mark shows at once). Backspace
// closes the menu. An entry named "Magic4Buttons" shows no caption; its
// item's buttons "About", "Help", "Minimize" and "Exit" reach the owner by
// those names.
//
// The menu lives as long as its owner and is reused for every opening; it
// pushes its root on the application's stack as an overlay.
//
// Raises NodeNotFoundInSkin for a missing menu node (and, when items are
// built, for a missing item node), NodeNotFound for a missing "panel" or
// "vlist".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/skin_listener.h"
#include "ui/list_adapter.h"
#include "ui/menu_entry.h"

namespace teldora {

class Element;
class ListElement;
class MenuProvider;
class MenuRoot;
class LoadedSkin;
class TextElement;

// How open shows a menu: Push puts it on the application's stack (it is
// being opened); InPlace replaces the entries of a menu already on screen.
enum class MenuOpen { Push, InPlace };

class Menu : public SkinListener, public ListAdapter {
 public:
  Menu(LoadedSkin& skin, intptr_t context, MenuProvider* provider,
       std::u16string node_name = u"Menu", std::u16string item_node_name = u"MenuElement");
  ~Menu() override;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // Fetches and shows the entries of name.
  void open(const std::u16string& name, const std::u16string& caption, MenuOpen how);
  // Pops the menu (animated) when it is on the stack.
  void close();

  void reload_skin(LoadedSkin& skin) override;

  // As the list's adapter: items for the entries; a chosen entry opens.
  void on_item_click(ListElement& list, const ListItemClick& click) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int32_t index) override;

  Element& root() const;
  ListElement& list() const { return *m_list; }
  Element& panel() const { return *m_panel; }
  TextElement* caption_text() const { return m_caption_text; }
  const std::vector<MenuEntry>& entries() const { return m_entries; }
  const LoadedSkin& skin() const { return m_skin; }
  const std::u16string& item_node_name() const { return m_item_node_name; }

 private:
  void build();
  std::u16string translated(const std::u16string& key) const;

  LoadedSkin& m_skin;
  std::unique_ptr<MenuRoot> m_root;
  intptr_t m_context;
  std::u16string m_node_name;
  std::u16string m_item_node_name;
  ListElement* m_list = nullptr;
  Element* m_panel = nullptr;
  TextElement* m_caption_text = nullptr;
  MenuProvider* m_provider;
  std::vector<MenuEntry> m_entries;
};

}  // namespace teldora
