#pragma once
// The persistent store of named string and DWORD values under key paths that
// stands in for the device registry.
//
// Key paths are written in full with their root
// ("HKEY_CURRENT_USER\Software\Quarn"); the caller has checked the root.
// Key paths and value names compare ignoring letter case (fs::lower_case);
// the store keeps the letter case in which a key or value was first written.
// Keys are created by open_key and by writes. A read never changes the store:
// a read of an absent key reports the value as absent and leaves the key
// (and, for the file store, the file) as it was.
// The real store is one text file in the registry export format, shared by
// every running process; the memory store serves tests.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace teldora {

struct SettingValue {
  enum class Type { String, Dword };
  Type type = Type::String;
  std::u16string text;
  uint32_t dword = 0;
};

// Every operation may be called from any thread.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Opens the key, creating it when absent. False when it cannot be stored.
  virtual bool open_key(std::u16string_view key) = 0;

  // Reads a value. False when the key or the value is absent (out
  // unchanged); nothing is created.
  virtual bool read(std::u16string_view key, std::u16string_view name, SettingValue& out) = 0;

  // Writes a value (creating the key). False when it cannot be stored, also
  // for texts the store cannot hold (a line break in a name, key or text).
  // A text ends at its first NUL, as a registry string does.
  virtual bool write(std::u16string_view key, std::u16string_view name,
                     const SettingValue& value) = 0;

  // A number that changes whenever the stored values may have changed, also
  // by another process or by hand. Cheap: no parsing.
  virtual uint64_t change_stamp() = 0;
};

// The process-wide store. Until one is set, the file store at
// $XDG_CONFIG_HOME/teldora/registry.reg is made on first use.
SettingsStore& settings_store();
void set_settings_store(std::unique_ptr<SettingsStore> store);

// The store on one registry file (UTF-8, created on the first write; reads
// never create it).
std::unique_ptr<SettingsStore> make_file_settings_store(std::u16string path);
// An empty store in memory.
std::unique_ptr<SettingsStore> make_memory_settings_store();

// For the stores: a new change stamp, unique in the process, so that
// replacing the store also changes the stamp its users last saw.
uint64_t next_settings_stamp();

}  // namespace teldora
