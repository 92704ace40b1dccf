/*
 * Keeps settings in the platform's store under registry-style paths, one named value per call.
 * Each read or write passes its path through store_key, which splits off the root with
 * split_registry_path and spells it out again; a path without a known root stops there, before
 * settings_store is called. Reads fill a local SettingValue and assign the out argument only after
 * both the lookup and the type check succeed.
 */
#include "foundation/registry.h"

#include <optional>

#include "platform/settings_store.h"

namespace teldora {

namespace {

// The reverse of the table in split_registry_path. The names in both must agree, or a path would
// be stored under a different root from the one it spells. None gives an empty view.
std::u16string_view root_name(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot: return u"HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser: return u"HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine: return u"HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users: return u"HKEY_USERS";
    case RegistryRoot::None: break;
  }
  return {};
}

// The store's key path: the root's name, then the subkey; none for a path
// without a root.
std::optional<std::u16string> store_key(std::u16string_view path) {
  RegistryPath split = split_registry_path(path);
  if (split.root == RegistryRoot::None) return std::nullopt;
  std::u16string key(root_name(split.root));
  // "HKEY_USERS" and "HKEY_USERS\" both have an empty subkey and so share the key "HKEY_USERS",
  // without a trailing separator.
  if (!split.subkey.empty()) key += u'\\' + split.subkey;
  return key;
}

}  // namespace

RegistryPath split_registry_path(std::u16string_view path) {
  struct Root {
    std::u16string_view name;
    RegistryRoot root;
  };
  // The order in which the roots are tried; no name begins another, so it
  // only matters for speed.
  static constexpr Root roots[] = {
      {u"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
      {u"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
      {u"HKEY_USERS", RegistryRoot::Users},
      {u"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
  };
  for (const Root& root : roots) {
    // substr stops at the end of the text, so a path shorter than the name just compares unequal.
    if (path.substr(0, root.name.size()) != root.name) continue;
    std::u16string_view rest = path.substr(root.name.size());
    // The root's name must end there: "HKEY_USERSX\a" names no root.
    if (!rest.empty() && rest[0] != u'\\') continue;
    // Drops one separator only; a second one would stay as the subkey's first character.
    if (!rest.empty()) rest.remove_prefix(1);
    return {root.root, std::u16string(rest)};
  }
  return {};
}

bool reg_read_string(std::u16string_view path, std::u16string_view name, std::u16string& out) {
  std::optional<std::u16string> key = store_key(path);
  if (!key) return false;
  SettingValue value;
  if (!settings_store().read(*key, name, value) || value.type != SettingValue::Type::String)
    return false;
  // Cuts the text at its first NUL. Without one, find gives npos and substr keeps everything.
  out = value.text.substr(0, value.text.find(u'\0'));
  return true;
}

bool reg_read_dword(std::u16string_view path, std::u16string_view name, uint32_t& out) {
  std::optional<std::u16string> key = store_key(path);
  if (!key) return false;
  SettingValue value;
  if (!settings_store().read(*key, name, value) || value.type != SettingValue::Type::Dword)
    return false;
  out = value.dword;
  return true;
}

bool reg_write_string(std::u16string_view path, std::u16string_view name, std::u16string_view text) {
  std::optional<std::u16string> key = store_key(path);
  if (!key) return false;
  SettingValue value;
  value.type = SettingValue::Type::String;
  value.text = std::u16string(text);
  return settings_store().write(*key, name, value);
}

bool reg_write_dword(std::u16string_view path, std::u16string_view name, uint32_t value) {
  std::optional<std::u16string> key = store_key(path);
  if (!key) return false;
  SettingValue setting;
  setting.type = SettingValue::Type::Dword;
  setting.dword = value;
  return settings_store().write(*key, name, setting);
}

}  // namespace teldora
