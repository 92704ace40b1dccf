#pragma once
// Path macros and the small path functions.
//
// Paths in code, skins and settings may begin with a macro ("%app_path%/skins
// /bin/splash.skin"). expand_path turns such a text into a platform path with
// '/' as the separator. The path functions accept both '\' and '/' as
// separators.

#include <string>

namespace teldora {

// Special folder numbers of the macros.
enum SpecialFolder : int {
  FolderPrograms = 2,
  FolderPersonal = 5,
  FolderStartup = 7,
  FolderStartMenu = 11,
  FolderWindows = 36,
  FolderProgramFiles = 38,
};

// The running program's full path, its folder (no trailing separator) and
// its file name. The folder is where the program's data is: the
// executable's own folder, or PREFIX/share/teldora for an executable
// installed as PREFIX/bin/teldora when only that folder holds keyboard.txt. Computed once, on first use; a program path of 1024 or more
// characters ends the program through fatal ("path is more then MAX_PATH
// long" at "get_app_path()").
const std::u16string& app_full_name();
const std::u16string& app_path();
const std::u16string& app_name();

// Expands a macro at position 0 (exact, case-sensitive) and turns every
// separator into '/'. Unknown macros are copied as they stand.
std::u16string expand_path(const std::u16string& text);

std::u16string dir_part(const std::u16string& path);       // up to and including the last separator
std::u16string file_part(const std::u16string& path);      // after the last separator
std::u16string base_name(const std::u16string& path);      // file_part without its extension
std::u16string strip_separator(const std::u16string& path);// without one trailing separator
// strip_separator(folder) + '/' + name; just name when folder is empty.
std::u16string join_path(const std::u16string& folder, const std::u16string& name);
std::u16string parent_folder(const std::u16string& path);  // dir_part(strip_separator(path))
std::u16string normalize_path(const std::u16string& text);  // expanded, stripped, lower-cased
bool same_path(const std::u16string& a, const std::u16string& b);

// The folder a special folder number names on this host, or empty.
std::u16string special_folder(int number);

// Where the address books' own data lives: $XDG_DATA_HOME/teldora/books.
// Each contacts folder has a book there (its identifier index and its
// favorites.dat), named by the key of the folder's real path
// (make_posix_contact_folder, book_key). Empty when the data folder is
// unknown.
std::u16string books_folder();

// Lower-casing for paths and comparisons that ignore letter case; correct for
// Latin, Greek and Cyrillic whatever the locale.
std::u16string to_lower(const std::u16string& text);

// For tests: forget the computed program paths; the next use computes them
// from full_name instead of the running executable, length check included.
void set_app_full_name_for_testing(const std::u16string& full_name);

}  // namespace teldora
