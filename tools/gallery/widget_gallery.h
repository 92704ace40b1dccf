#pragma once
// What the gallery's widgets sheet needs of code: it feeds the list "rows"
// with 10,000 generated rows (every tenth a separator the highlight skips;
// a tapped row becomes the selected one and its name shows in "chosen"),
// sets the bar "progress" to 40 %, and opens the menu (the skin's "Menu"
// and "MenuElement" nodes) from the button "menu_button": a sub-menu, a
// check mark that toggles, a disabled entry and a command that closes it.
// Parts the screen lacks are skipped, so it may be bound to any screen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/binding_role.h"
#include "ui/list_adapter.h"
#include "ui/menu_provider.h"

namespace teldora {

class ButtonElement;
class Element;
class ListElement;
class Menu;
class LoadedSkin;
class TextElement;

class WidgetGallery : public ListAdapter, public MenuProvider, public ButtonRole {
 public:
  static constexpr int32_t kRows = 10000;

  // Binds the parts of screen; the skin must outlive this object.
  WidgetGallery(LoadedSkin& skin, Element& screen);
  ~WidgetGallery() override;
  WidgetGallery(const WidgetGallery&) = delete;
  WidgetGallery& operator=(const WidgetGallery&) = delete;

  void on_item_click(ListElement& list, const ListItemClick& click) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int32_t index) override;
  void get_menu(intptr_t context, const std::u16string& name, std::u16string& caption,
                std::vector<MenuEntry>& entries) override;
  void on_click(Element& button, const ButtonClick& click) override;

  ListElement* rows() const { return m_rows; }
  Menu* menu() const { return m_menu.get(); }
  bool checked() const { return m_checked; }
  // The commands the menu ran, in order.
  const std::vector<std::u16string>& commands() const { return m_commands; }

 private:
  std::vector<MenuEntry> main_menu() const;

  LoadedSkin& m_skin;
  ListElement* m_rows = nullptr;
  ButtonElement* m_menu_button = nullptr;
  TextElement* m_chosen = nullptr;
  std::unique_ptr<Menu> m_menu;
  bool m_checked = true;
  std::vector<std::u16string> m_commands;
};

}  // namespace teldora
