#pragma once
// The owner of a Menu: asked for the entries of a named menu every time
// the menu opens or an entry is chosen. The owner runs commands here; it
// returns no entries when the menu should close.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/menu_entry.h"

namespace teldora {

class MenuProvider {
 public:
  virtual ~MenuProvider() = default;
  // context: the value the owner gave the menu; name: the menu or command
  // asked for; caption (in/out): the menu's caption, preset to the one the
  // request came with (or the translated name); entries: empty on entry.
  virtual void get_menu(intptr_t context, const std::u16string& name, std::u16string& caption,
                        std::vector<MenuEntry>& entries) = 0;
};

}  // namespace teldora
