/*
 * Keeps one global pointer to the AppServices object constructed last.
 */
#include "ui/app_services.h"

namespace teldora {

namespace {
AppServices* g_services = nullptr;
}  // namespace

AppServices* AppServices::instance() { return g_services; }

AppServices::AppServices() { g_services = this; }

AppServices::~AppServices() {
  // An older object must not clear the registration of a newer one.
  if (g_services == this) g_services = nullptr;
}

}  // namespace teldora
