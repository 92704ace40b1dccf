#pragma once
// The skin object as the catalogs use it: the main skin object, which holds
// the loaded skin and the language table.

#include <string>

namespace teldora {

class KeyValueFile;

class CatalogTarget {
 public:
  virtual ~CatalogTarget() = default;
  // Loads the skin file at path (macros allowed) for the current screen.
  // True when it is now in use; on false the current skin stays.
  virtual bool load_skin(const std::u16string& path) = 0;
  // The path text of the last successful load_skin, as it was passed
  // (empty before the first).
  virtual const std::u16string& skin_path() const = 0;
  // The language table the object holds.
  virtual KeyValueFile& language() = 0;
};

}  // namespace teldora
