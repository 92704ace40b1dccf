/*
 * Closes the menu when Backspace goes down; other key events, its release among them, go to Form.
 */
#include "ui/menu_root.h"

#include "foundation/keys.h"
#include "ui/menu.h"

namespace teldora {

MenuRoot::MenuRoot(Menu& menu) : m_menu(menu) {}
MenuRoot::~MenuRoot() = default;

bool MenuRoot::on_key(const KeyEvent& event) {
  if (event.code == KeyBackspace && event.down) {
    m_menu.close();
    return true;
  }
  return Form::on_key(event);
}

}  // namespace teldora
