#include "screens/reload_screen.h"

#include "gfx/loaded_skin.h"
#include "ui/app_services.h"

namespace teldora {

ReloadScreen::ReloadScreen(LoadedSkin& skin) : m_skin(skin) { set_id(u"ReloadScreen"); }

void ReloadScreen::tick(double) {
  // Only the top screen is ticked, so the first tick comes once the
  // overlay is up; the screens rebuild under it.
  if (m_reloaded) return;
  m_reloaded = true;
  m_skin.send_reload_skin();
  if (AppServices* app = AppServices::instance()) app->pop(this, true);
  m_reloaded = false;
}

}  // namespace teldora
