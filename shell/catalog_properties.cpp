/*
 * Adapts Properties to the interface the catalog code works through: calls are forwarded to the
 * referenced object, and a load also asks the callback for the screen.
 */
#include "shell/catalog_properties.h"

#include "gfx/properties.h"
#include "shell/catalog.h"

namespace teldora {

PropertiesCatalog::PropertiesCatalog(Properties& properties, std::function<ScreenInfo()> screen)
    : m_properties(properties), m_screen(std::move(screen)) {}

bool PropertiesCatalog::load_skin(const std::u16string& path) {
  return m_properties.load_skin(path, m_screen ? m_screen() : ScreenInfo{});
}

const std::u16string& PropertiesCatalog::skin_path() const { return m_properties.path(); }

KeyValueFile& PropertiesCatalog::language() { return m_properties.language(); }

bool load_main_skin(Properties& properties, const std::u16string& app_name,
                    const std::u16string& base_folder, const ScreenInfo& screen) {
  // The lambda holds its own copy of screen, so each skin tried in this load gets the same values.
  PropertiesCatalog catalog(properties, [screen] { return screen; });
  return load_main_skin(catalog, app_name, base_folder);
}

}  // namespace teldora
