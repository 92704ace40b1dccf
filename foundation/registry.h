#pragma once
// Settings under registry-style key paths, the root spelled out
// ("HKEY_CURRENT_USER\Software\Quarn"). A read that returns false leaves the
// out argument unchanged; callers put the default there first. Writes create
// an absent key; reads never change the store (a fresh profile stays without
// a settings file until something is stored). A path with an unknown root
// fails without touching the store; the root's name must be followed by '\'
// or end the path. A value of another type than asked reads as absent.

#include <cstdint>
#include <string>
#include <string_view>

namespace teldora {

enum class RegistryRoot { None, ClassesRoot, CurrentUser, LocalMachine, Users };

struct RegistryPath {
  RegistryRoot root = RegistryRoot::None;
  std::u16string subkey;
};

RegistryPath split_registry_path(std::u16string_view path);

bool reg_read_string(std::u16string_view path, std::u16string_view name, std::u16string& out);
bool reg_read_dword(std::u16string_view path, std::u16string_view name, uint32_t& out);
bool reg_write_string(std::u16string_view path, std::u16string_view name, std::u16string_view text);
bool reg_write_dword(std::u16string_view path, std::u16string_view name, uint32_t value);

// The key of the maker's program-wide switches ("Log", "SIPPreference").
inline constexpr std::u16string_view kMakerKey = u"HKEY_CURRENT_USER\\Software\\Quarn";

}  // namespace teldora
