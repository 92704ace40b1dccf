#pragma once
// One line of a pop-up menu, as its owner (the MenuProvider) describes it.

#include <string>

namespace teldora {

struct MenuEntry {
  // The command or sub-menu name passed back to the owner; also the
  // caption's language key.
  std::u16string name;
  // The text shown; when empty, the name translated.
  std::u16string caption;
  // A text of the owner's own; the menu does not use it.
  std::u16string extra;
  // The skin node of this entry's item; when empty, the menu's default.
  std::u16string item_node;
  // A disabled entry uses its item node with the suffix "Disabled" and
  // does nothing when chosen.
  bool enabled = true;
  // Show the item's "separator" part.
  bool separator = false;
  // Show the item's "checked" part.
  bool checked = false;
};

}  // namespace teldora
