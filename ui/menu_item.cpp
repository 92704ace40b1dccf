/*
 * Builds the visible item for one menu entry and passes clicks on its buttons back to the menu.
 * bind() picks the entry by the item's list index, loads the children from a skin node, then fills
 * in the parts it finds among them, so the load has to come first. on_click() hands the pressed
 * button's id and caption to the menu.
 */
#include "ui/menu_item.h"

#include "gfx/loaded_skin.h"
#include "skin/node_exceptions.h"
#include "skin/vocabulary.h"
#include "ui/button_element.h"
#include "ui/menu.h"

namespace teldora {

MenuItem::MenuItem(Menu& menu) : m_menu(menu) {}
MenuItem::~MenuItem() = default;

void MenuItem::bind(ListElement&, const ListBindInfo&) {
  const std::vector<MenuEntry>& entries = m_menu.entries();
  // An index without an entry leaves the item untouched, its button pointers included.
  if (index() < 0 || index() >= int32_t(entries.size())) return;
  const MenuEntry& entry = entries[size_t(index())];
  // With no node of its own and a menu default of "Item", a disabled entry loads "ItemDisabled".
  std::u16string node = entry.item_node.empty() ? m_menu.item_node_name() : entry.item_node;
  if (!entry.enabled) node += u"Disabled";
  const LoadedSkin& skin = m_menu.skin();
  if (!load_from_named_node(skin, node)) throw NodeNotFoundInSkin(node);

  if (entry.name != u"Magic4Buttons") {
    set_text(template_id::text,
             entry.caption.empty() ? skin.language().value(entry.name) : entry.caption);
  }
  if (Element* part = find_descendant(u"separator")) {
    part->set_observer(nullptr);
    part->set_visible(entry.separator);
  }
  if (Element* part = find_descendant(u"checked")) {
    part->set_observer(nullptr);
    part->set_visible(entry.checked);
  }
  auto bind_button = [&](const char16_t* id) -> ButtonElement* {
    auto* button = dynamic_cast<ButtonElement*>(find_descendant(id));
    if (button) {
      button->set_handler(this);
      button->set_observer(this);
    }
    return button;
  };
  m_about = bind_button(u"About");
  m_help = bind_button(u"Help");
  m_minimize = bind_button(u"Minimize");
  m_exit = bind_button(u"Exit");
}

void MenuItem::on_click(Element& button, const ButtonClick&) {
  auto* pressed = dynamic_cast<ButtonElement*>(&button);
  if (!pressed) return;
  // Copies: opening rebuilds the list, and this item with it.
  const std::u16string id = pressed->id();
  const std::u16string caption = pressed->caption();
  m_menu.open(id, caption, MenuOpen::InPlace);
}

}  // namespace teldora
