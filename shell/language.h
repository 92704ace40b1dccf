#pragma once
// Choosing the language: the start-up choice with its fall-backs, the run-time
// switch, and the system language.
//
// A language is a file name.lng directly in "%app_path%"; name is what the
// string setting "Language" under HKEY_CURRENT_USER\Software\Quarn\<app>
// stores and what the language menu shows. The file layer ignores letter
// case, so the system language "GERMAN" finds german.lng.

#include <string>
#include <string_view>

namespace teldora {

class KeyValueFile;

// "HKEY_CURRENT_USER\Software\Quarn\" + app_name: the user's choices.
std::u16string user_settings_key(const std::u16string& app_name);

// Loads the start-up language into table, trying in turn: the setting
// "Language", the system language, "english", then every *.lng of
// "%app_path%" in listing order. The first that opens is loaded and becomes
// the table text() reads. Writes no setting. False when none opens (table
// untouched).
bool load_language(KeyValueFile& table, const std::u16string& app_name);

// Loads "%app_path%/" + name + ".lng" into table and remembers name in the
// setting. False, with nothing changed, when that very path is already
// loaded or the file cannot be opened.
bool switch_language(KeyValueFile& table, const std::u16string& app_name,
                     const std::u16string& name);

// The upper-case name of the system language, or empty when it has none:
// the locale of LC_ALL, LC_MESSAGES or LANG (the first one set and not
// empty) mapped to its language number and that number's name.
std::u16string system_language_name();

// The name of a primary language number (the low 10 bits of a language
// identifier), or empty for numbers without one.
std::u16string language_name(int primary_language);

// The primary language number of a POSIX locale ("de_DE.UTF-8@euro" -> 7),
// or 0 when the language is unknown (also for "C" and "POSIX").
int primary_language_of_locale(std::string_view locale);

}  // namespace teldora
