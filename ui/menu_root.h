#pragma once
// The root element of a Menu, the element on the application's stack:
// a press of Backspace closes the menu; other keys go to the children.

#include "ui/form.h"

namespace teldora {

class Menu;

class MenuRoot : public Form {
 public:
  explicit MenuRoot(Menu& menu);
  ~MenuRoot() override;

  bool on_key(const KeyEvent& event) override;

  Menu& menu() const { return m_menu; }

 private:
  Menu& m_menu;
};

}  // namespace teldora
