#pragma once
// The current language: the table that every shown text is looked up in.

#include <string>
#include <string_view>

namespace teldora {

class KeyValueFile;

// The current language's value for key, or key itself when the language
// lacks it (or none is loaded). Any thread; the table changes only on the
// UI thread (a language switch).
std::u16string text(std::u16string_view key);

// Makes table (not owned) the current language, or none with null.
void set_language_table(const KeyValueFile* table);
const KeyValueFile* language_table();
// Forgets table if it is the current one; its owner calls this before the
// table goes away.
void release_language_table(const KeyValueFile* table);

}  // namespace teldora
