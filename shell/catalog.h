#pragma once
// The catalogs of skins and languages: every "*.skin" in
// "%app_path%/skins/bin" except the splash skin, and every "*.lng" in
// "%app_path%". Chooses the main skin at start-up, tells the main menu whether
// there is a choice to offer, builds the "Skin" and "Language" sub-menus and
// switches when the user picks an entry. The current choice is the skin
// object's (its path texts, compared exactly); the remembered one is the
// settings' ("Skin", "Language" under HKEY_CURRENT_USER\Software\Quarn\<app>).

#include <string>
#include <vector>

#include "shell/catalog_entry.h"

namespace teldora {

class CatalogTarget;

// Loads the main skin into skin, trying in turn: the setting "Skin", then
// "default", then every skin of the folder in listing order (never the
// splash skin). folder = base_folder, or "%app_path%" when it is empty; the
// skins are in folder + "/skins/bin". Writes no setting. False when none
// loads.
bool load_main_skin(CatalogTarget& skin, const std::u16string& app_name,
                    const std::u16string& base_folder);

// Whether more than one language file, or more than one skin (splash skin
// not counted), is installed: the main menu offers the choice only then.
bool more_than_one_language();
bool more_than_one_skin();

// For the command "Language": fills entries with one entry per language
// ("Language#" + name, caption name, checked for the current one) sorted by
// UTF-16 code units, then "Cancel" with cancel_item_node; returns false. For
// "Language#" + name: switch_language to name; true when it switched. Other
// commands: false, entries untouched.
bool language_menu(CatalogTarget& skin, const std::u16string& app_name,
                   const std::u16string& command, std::vector<CatalogEntry>& entries,
                   const std::u16string& cancel_item_node);

// For the command "Skin": as language_menu with "Skin#" + name and empty
// captions (a language line such as Skin#default=Classic names a skin). For
// "Skin#" + name: loads "%app_path%/skins/bin/" + name + ".skin" unless it is
// the skin in use, and remembers name; true when it switched. Other
// commands: false.
bool skin_menu(CatalogTarget& skin, const std::u16string& app_name,
               const std::u16string& command, std::vector<CatalogEntry>& entries,
               const std::u16string& cancel_item_node);

}  // namespace teldora
