/*
 * Finds skins and languages by listing files, loads the main skin at start-up and serves the two
 * menus that switch between them. Each menu function works in two rounds: the bare command fills
 * the entries and returns false, and an entry's prefixed name, passed back as the command, makes
 * the switch.
 */
#include "shell/catalog.h"

#include <algorithm>

#include "foundation/key_value_file.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "platform/contact_text.h"
#include "shell/catalog_listing.h"
#include "shell/catalog_target.h"
#include "shell/language.h"

namespace teldora {

namespace {

constexpr char16_t kAppFolder[] = u"%app_path%";
constexpr char16_t kSkinSetting[] = u"Skin";
constexpr char16_t kSkinCommand[] = u"Skin";
constexpr char16_t kSkinPrefix[] = u"Skin#";
constexpr char16_t kLanguageCommand[] = u"Language";
constexpr char16_t kLanguagePrefix[] = u"Language#";

std::u16string skin_folder(const std::u16string& folder) { return folder + u"/skins/bin"; }

std::vector<std::u16string> list_skins(const std::u16string& folder) {
  std::vector<std::u16string> paths = list_catalog_files(skin_folder(folder), u"*.skin");
  // Splash skins are left out here, so they are not offered in the menu, counted, or tried by
  // load_main_skin's search of the folder.
  std::erase_if(paths, is_splash_skin);
  return paths;
}

std::vector<std::u16string> list_languages() { return list_catalog_files(kAppFolder, u"*.lng"); }

// Entries for the sorted paths, the one whose upper-cased base name equals
// current checked, then "Cancel".
void fill_entries(std::vector<std::u16string> paths, std::u16string_view prefix, bool captions,
                  const std::u16string& current_path, const std::u16string& cancel_item_node,
                  std::vector<CatalogEntry>& entries) {
  // Code-unit order: upper-case letters before lower-case ones.
  std::sort(paths.begin(), paths.end());
  // Both sides are upper-cased, so the check mark ignores differences in case.
  const std::u16string current = contact_upper(base_name(current_path));
  for (const std::u16string& path : paths) {
    const std::u16string name = base_name(path);
    CatalogEntry entry;
    // The prefix leads the choice back to the right menu function: Blue.skin becomes "Skin#Blue",
    // from which skin_menu rebuilds the path.
    entry.name = std::u16string(prefix) + name;
    if (captions) entry.caption = name;
    entry.checked = contact_upper(name) == current;
    entries.push_back(std::move(entry));
  }
  CatalogEntry cancel;
  cancel.name = u"Cancel";
  cancel.item_node = cancel_item_node;
  entries.push_back(std::move(cancel));
}

}  // namespace

bool load_main_skin(CatalogTarget& skin, const std::u16string& app_name,
                    const std::u16string& base_folder) {
  std::u16string chosen;
  reg_read_string(user_settings_key(app_name), kSkinSetting, chosen);
  const std::u16string folder = base_folder.empty() ? std::u16string(kAppFolder) : base_folder;
  const std::u16string skins = skin_folder(folder) + u"/";
  // The first skin that loads wins: the user's, then the default, then the folder's files in
  // listing order. The setting is not rewritten after a fallback, so the user's choice is tried
  // again at the next start.
  if (skin.load_skin(skins + chosen + u".skin")) return true;
  if (skin.load_skin(skins + u"default" + u".skin")) return true;
  for (const std::u16string& path : list_skins(folder)) {
    if (skin.load_skin(path)) return true;
  }
  return false;
}

bool more_than_one_language() { return list_languages().size() > 1; }

// Counts the application folder's skins, whatever base_folder load_main_skin was given.
bool more_than_one_skin() { return list_skins(kAppFolder).size() > 1; }

bool language_menu(CatalogTarget& skin, const std::u16string& app_name,
                   const std::u16string& command, std::vector<CatalogEntry>& entries,
                   const std::u16string& cancel_item_node) {
  if (command == kLanguageCommand) {
    fill_entries(list_languages(), kLanguagePrefix, true, skin.language().path(), cancel_item_node,
                 entries);
    return false;
  }
  if (std::u16string_view(command).starts_with(kLanguagePrefix)) {
    // Cuts off the nine characters of the prefix: "Language#English" leaves "English".
    return switch_language(skin.language(), app_name,
                           command.substr(std::u16string_view(kLanguagePrefix).size()));
  }
  return false;
}

bool skin_menu(CatalogTarget& skin, const std::u16string& app_name, const std::u16string& command,
               std::vector<CatalogEntry>& entries, const std::u16string& cancel_item_node) {
  if (command == kSkinCommand) {
    fill_entries(list_skins(kAppFolder), kSkinPrefix, false, skin.skin_path(), cancel_item_node,
                 entries);
    return false;
  }
  if (std::u16string_view(command).starts_with(kSkinPrefix)) {
    const std::u16string name = command.substr(std::u16string_view(kSkinPrefix).size());
    const std::u16string path = skin_folder(kAppFolder) + u"/" + name + u".skin";
    // This comparison is exact, unlike the menu's check mark: a path that differs only in case is
    // loaded again.
    if (path == skin.skin_path()) return false;
    if (!skin.load_skin(path)) return false;
    // Saved only after the load has succeeded, so a skin that fails to load does not replace the
    // stored choice.
    reg_write_string(user_settings_key(app_name), kSkinSetting, name);
    return true;
  }
  return false;
}

}  // namespace teldora
