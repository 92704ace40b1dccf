/*
 * Owns the process-wide settings store and numbers the change stamps.
 */
#include "platform/settings_store.h"

#include <atomic>
#include <mutex>

#include "platform/host.h"

namespace teldora {

namespace {

std::mutex g_store_mutex;
std::unique_ptr<SettingsStore> g_store;

}  // namespace

// The atomic add alone makes the numbers distinct; no other memory is ordered by it.
uint64_t next_settings_stamp() {
  static std::atomic<uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

// The lock spans test and creation, so two first callers cannot each make a store.
SettingsStore& settings_store() {
  std::lock_guard<std::mutex> lock(g_store_mutex);
  if (!g_store) {
    std::u16string config = host::config_home();
    if (config.empty())
      g_store = make_memory_settings_store();  // no home: settings last for this run only
    else
      g_store = make_file_settings_store(config + u"/teldora/registry.reg");
  }
  return *g_store;
}

// Destroys the previous store, ending references to it; null makes the next settings_store() build
// the default.
void set_settings_store(std::unique_ptr<SettingsStore> store) {
  std::lock_guard<std::mutex> lock(g_store_mutex);
  g_store = std::move(store);
}

}  // namespace teldora
