#pragma once
// One line of the "Skin" or "Language" sub-menu, as the menu shows it.

#include <string>

namespace teldora {

struct CatalogEntry {
  std::u16string name;       // the command passed back when chosen ("Skin#blue")
  std::u16string caption;    // empty: the menu shows the language text of name
  std::u16string item_node;  // empty: the menu's default item node
  bool checked = false;      // the current skin or language

  bool operator==(const CatalogEntry&) const = default;
};

}  // namespace teldora
