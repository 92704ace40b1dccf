/*
 * Lets the catalog code load skins into a LoadedSkin and reach its path and language table without
 * depending on that class.
 */
#include "shell/catalog_skin.h"

#include "gfx/loaded_skin.h"
#include "shell/catalog.h"

namespace teldora {

LoadedSkinCatalog::LoadedSkinCatalog(LoadedSkin& properties, std::function<ScreenInfo()> screen)
    : m_properties(properties), m_screen(std::move(screen)) {}

bool LoadedSkinCatalog::load_skin(const std::u16string& path) {
  // An empty callback is allowed: calling an empty std::function would throw, so the load then
  // gets a default ScreenInfo.
  return m_properties.load_skin(path, m_screen ? m_screen() : ScreenInfo{});
}

const std::u16string& LoadedSkinCatalog::skin_path() const { return m_properties.path(); }

KeyValueFile& LoadedSkinCatalog::language() { return m_properties.language(); }

bool load_main_skin(LoadedSkin& properties, const std::u16string& app_name,
                    const std::u16string& base_folder, const ScreenInfo& screen) {
  LoadedSkinCatalog catalog(properties, [screen] { return screen; });
  return load_main_skin(catalog, app_name, base_folder);
}

}  // namespace teldora
