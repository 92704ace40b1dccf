/*
 * Keeps settings in two nested maps, from lower-cased key path to key and from lower-cased name to
 * value, so they end with the object. Operations that are given texts refuse unfit ones before
 * taking m_mutex, which then guards the maps and the stamp. open_key and write reach a key through
 * key_for, which creates it when absent, while read only looks it up.
 */
#include "platform/settings_store.h"

#include <map>
#include <mutex>

#include "platform/fs.h"

namespace teldora {

namespace {

// A store in memory with the file store's rules: keys created on open and
// by writes (never by reads), names compared ignoring letter case, line
// breaks refused.
class MemorySettingsStore : public SettingsStore {
 public:
  bool open_key(std::u16string_view key) override {
    if (!storable(key)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Called for its side effect alone: the key exists afterwards, also without values.
    key_for(key);
    return true;
  }

  bool read(std::u16string_view key, std::u16string_view name, SettingValue& out) override {
    if (!storable(key)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto k = m_keys.find(fs::lower_case(key));
    if (k == m_keys.end()) return false;
    auto it = k->second.values.find(fs::lower_case(name));
    if (it == k->second.values.end()) return false;
    out = it->second;
    return true;
  }

  bool write(std::u16string_view key, std::u16string_view name, const SettingValue& value) override {
    if (!storable(key) || !storable(name) ||
        (value.type == SettingValue::Type::String && !storable(value.text)))
      return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    SettingValue stored = value;
    if (stored.type == SettingValue::Type::String) {
      // Without a NUL, find gives npos and substr keeps the whole text.
      stored.text = stored.text.substr(0, stored.text.find(u'\0'));
    } else {
      stored.text.clear();
    }
    key_for(key).values[fs::lower_case(name)] = stored;
    // A new stamp is taken even when the value written equals the old one.
    m_stamp = next_settings_stamp();
    return true;
  }

  uint64_t change_stamp() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stamp;
  }

 private:
  struct Key {
    std::map<std::u16string, SettingValue> values;  // by lower-cased name
  };

  static bool storable(std::u16string_view text) {
    return text.find(u'\n') == text.npos && text.find(u'\r') == text.npos;
  }

  // Caller holds m_mutex. An existing key keeps its values and the stamp, since try_emplace
  // inserts only when the path is absent.
  Key& key_for(std::u16string_view key) {
    auto [it, created] = m_keys.try_emplace(fs::lower_case(key));
    if (created) m_stamp = next_settings_stamp();
    return it->second;
  }

  std::mutex m_mutex;
  std::map<std::u16string, Key> m_keys;  // by lower-cased path
  uint64_t m_stamp = next_settings_stamp();
};

}  // namespace

std::unique_ptr<SettingsStore> make_memory_settings_store() {
  return std::make_unique<MemorySettingsStore>();
}

}  // namespace teldora
