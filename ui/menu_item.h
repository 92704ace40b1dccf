#pragma once
// MenuItem: the list item of a Menu. Binding builds it from its entry's
// item node ("Disabled" appended for a disabled entry), routes the caption
// to "#text" (except for "Magic4Buttons"), shows its "separator" and
// "checked" parts as the entry says, and becomes the handler of its
// buttons "About", "Help", "Minimize" and "Exit" (each optional). A click
// of one of them opens the button's id on the menu.

#include "ui/binding_role.h"
#include "ui/list_item.h"

namespace teldora {

class ButtonElement;
class Menu;

class MenuItem : public ListItem, public BindingRole {
 public:
  explicit MenuItem(Menu& menu);
  ~MenuItem() override;

  // Raises NodeNotFoundInSkin when the item node is missing.
  void bind(ListElement& list, const ListBindInfo& info) override;

  void on_click(Element& button, const ButtonClick& click) override;

  Menu& menu() const { return m_menu; }
  ButtonElement* about() const { return m_about; }
  ButtonElement* help() const { return m_help; }
  ButtonElement* minimize() const { return m_minimize; }
  ButtonElement* exit() const { return m_exit; }

 private:
  Menu& m_menu;
  ButtonElement* m_about = nullptr;
  ButtonElement* m_help = nullptr;
  ButtonElement* m_minimize = nullptr;
  ButtonElement* m_exit = nullptr;
};

}  // namespace teldora
