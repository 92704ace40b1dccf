#pragma once
// The main skin object (LoadedSkin) as the catalogs' target: skins load for
// the screen as it is at the time of the load.

#include <functional>
#include <string>

#include "foundation/screen_info.h"
#include "shell/catalog_target.h"

namespace teldora {

class LoadedSkin;

class LoadedSkinCatalog : public CatalogTarget {
 public:
  // Neither is owned; screen is asked at every load.
  LoadedSkinCatalog(LoadedSkin& properties, std::function<ScreenInfo()> screen);

  bool load_skin(const std::u16string& path) override;
  const std::u16string& skin_path() const override;
  KeyValueFile& language() override;

 private:
  LoadedSkin& m_properties;
  std::function<ScreenInfo()> m_screen;
};

// load_main_skin (catalog.h) into properties for screen.
bool load_main_skin(LoadedSkin& properties, const std::u16string& app_name,
                    const std::u16string& base_folder, const ScreenInfo& screen);

}  // namespace teldora
