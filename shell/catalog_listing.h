#pragma once
// Listing the files that make up the catalogs of skins and languages.

#include <string>
#include <vector>

namespace teldora {

// The files of folder (macros allowed) matching pattern (letter case
// ignored), not recursing, in the order the file system gives them. Paths
// are join_path(folder, file name), so "%app_path%" stays in them.
std::vector<std::u16string> list_catalog_files(const std::u16string& folder,
                                               const std::u16string& pattern);

// Whether path is the splash skin: its lower-cased base name is "splash".
bool is_splash_skin(const std::u16string& path);

}  // namespace teldora
