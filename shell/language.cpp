/*
 * Picks a language file and loads it into the table that text() reads. At start-up, names from the
 * setting, the system locale and a built-in fall-back become paths the same way and go through one
 * helper, which registers the table only after a successful load. Switching at run time reloads
 * the table it is given and records the choice; a table registered at start-up stays registered.
 * The locale is mapped in two steps, from its letter code to a number and from that to a file
 * name.
 */
#include "shell/language.h"

#include <utility>

#include "foundation/key_value_file.h"
#include "foundation/registry.h"
#include "platform/host.h"
#include "shell/catalog_listing.h"
#include "shell/language_text.h"

namespace teldora {

namespace {

constexpr char16_t kLanguageSetting[] = u"Language";
constexpr char16_t kLanguageFolder[] = u"%app_path%";

// Names by primary language number; the numbers without an entry (0, 23,
// 40, 46, 48 to 53, ...) have none.
constexpr std::pair<int, const char16_t*> kLanguageNames[] = {
    {1, u"ARABIC"},     {2, u"BULGARIAN"},   {3, u"CATALAN"},     {4, u"CHINESE"},
    {5, u"CZECH"},      {6, u"DANISH"},      {7, u"GERMAN"},      {8, u"GREEK"},
    {9, u"ENGLISH"},    {10, u"SPANISH"},    {11, u"FINNISH"},    {12, u"FRENCH"},
    {13, u"HEBREW"},    {14, u"HUNGARIAN"},  {15, u"ICELANDIC"},  {16, u"ITALIAN"},
    {17, u"JAPANESE"},  {18, u"KOREAN"},     {19, u"DUTCH"},      {20, u"NORWEGIAN"},
    {21, u"POLISH"},    {22, u"PORTUGUESE"}, {24, u"ROMANIAN"},   {25, u"RUSSIAN"},
    {26, u"CROATIAN"},  {27, u"SLOVAK"},     {28, u"ALBANIAN"},   {29, u"SWEDISH"},
    {30, u"THAI"},      {31, u"TURKISH"},    {32, u"URDU"},       {33, u"INDONESIAN"},
    {34, u"UKRAINIAN"}, {35, u"BYELORUSSIAN"}, {36, u"SLOVENIAN"}, {37, u"ESTONIAN"},
    {38, u"LATVIAN"},   {39, u"LITHUANIAN"}, {41, u"PERSIAN"},    {42, u"VIETNAMESE"},
    {43, u"ARMENIAN"},  {44, u"AZERBAIJANI"}, {45, u"BASQUE"},    {47, u"MACEDONIAN"},
    {54, u"AFRIKAANS"}, {55, u"GEORGIAN"},   {56, u"FAROESE"},    {57, u"HINDI"},
    {62, u"MALAY"},     {63, u"KAZAKH"},     {65, u"SWAHILI"},    {67, u"UZBEK"},
    {68, u"TATAR"},     {69, u"BENGALI"},    {70, u"PUNJABI"},    {71, u"GUJARATI"},
    {72, u"ORIYA"},     {73, u"TAMIL"},      {74, u"TELUGU"},     {75, u"KANNADA"},
    {76, u"MALAYALAM"}, {77, u"ASSAMESE"},   {78, u"MARATHI"},    {79, u"SANSKRIT"},
    {89, u"SINDHI"},    {96, u"KASHMIRI"},   {97, u"NEPALI"},
};

// ISO 639 codes of POSIX locales and the primary language numbers of the
// device's language identifiers.
constexpr std::pair<std::string_view, int> kLocaleLanguages[] = {
    {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},
    {"el", 8},  {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"iw", 13},
    {"hu", 14}, {"is", 15}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"no", 20},
    {"nb", 20}, {"nn", 20}, {"pl", 21}, {"pt", 22}, {"rm", 23}, {"ro", 24}, {"ru", 25},
    {"hr", 26}, {"sr", 26}, {"bs", 26}, {"sk", 27}, {"sq", 28}, {"sv", 29}, {"th", 30},
    {"tr", 31}, {"ur", 32}, {"id", 33}, {"in", 33}, {"uk", 34}, {"be", 35}, {"sl", 36},
    {"et", 37}, {"lv", 38}, {"lt", 39}, {"tg", 40}, {"fa", 41}, {"vi", 42}, {"hy", 43},
    {"az", 44}, {"eu", 45}, {"hsb", 46}, {"dsb", 46}, {"mk", 47}, {"st", 48}, {"ts", 49},
    {"tn", 50}, {"ve", 51}, {"xh", 52}, {"zu", 53}, {"af", 54}, {"ka", 55}, {"fo", 56},
    {"hi", 57}, {"mt", 58}, {"se", 59}, {"ga", 60}, {"yi", 61}, {"ms", 62}, {"kk", 63},
    {"ky", 64}, {"sw", 65}, {"tk", 66}, {"uz", 67}, {"tt", 68}, {"bn", 69}, {"pa", 70},
    {"gu", 71}, {"or", 72}, {"ta", 73}, {"te", 74}, {"kn", 75}, {"ml", 76}, {"as", 77},
    {"mr", 78}, {"sa", 79}, {"mn", 80}, {"bo", 81}, {"cy", 82}, {"km", 83}, {"lo", 84},
    {"my", 85}, {"gl", 86}, {"kok", 87}, {"mni", 88}, {"sd", 89}, {"syr", 90}, {"si", 91},
    {"chr", 92}, {"iu", 93}, {"am", 94}, {"tzm", 95}, {"ks", 96}, {"ne", 97}, {"fy", 98},
};

std::u16string language_path(const std::u16string& name) {
  return std::u16string(kLanguageFolder) + u"/" + name + u".lng";
}

// The pointer is kept beyond this call, so table must stay alive until release_language_table is
// called for it or another table is set.
bool load_into(KeyValueFile& table, const std::u16string& path) {
  if (!table.load(path)) return false;
  set_language_table(&table);
  return true;
}

}  // namespace

std::u16string user_settings_key(const std::u16string& app_name) {
  return std::u16string(kMakerKey) + u"\\" + app_name;
}

bool load_language(KeyValueFile& table, const std::u16string& app_name) {
  std::u16string chosen;
  // An absent or unreadable setting is an empty name (the file ".lng").
  reg_read_string(user_settings_key(app_name), kLanguageSetting, chosen);
  if (load_into(table, language_path(chosen))) return true;
  // With only LANG set, to de_DE.UTF-8, this tries "%app_path%/GERMAN.lng"; an unmapped locale
  // gives an empty name and so "%app_path%/.lng".
  if (load_into(table, language_path(system_language_name()))) return true;
  if (load_into(table, language_path(u"english"))) return true;
  // The folder is listed only when no named file loaded; the language then depends on listing
  // order.
  for (const std::u16string& path : list_catalog_files(kLanguageFolder, u"*.lng")) {
    if (load_into(table, path)) return true;
  }
  return false;
}

bool switch_language(KeyValueFile& table, const std::u16string& app_name,
                     const std::u16string& name) {
  const std::u16string path = language_path(name);
  // The comparison minds letter case, so a name that differs from the loaded one only in case is
  // loaded again and stored in its new spelling.
  if (path == table.path()) return false;
  if (!table.load(path)) return false;
  // Written only after the load succeeded, so a name whose file cannot be opened does not replace
  // the remembered one.
  reg_write_string(user_settings_key(app_name), kLanguageSetting, name);
  return true;
}

// Some numbers that kLocaleLanguages yields have no name here: "hsb" gives 46, which returns an
// empty string.
std::u16string language_name(int primary_language) {
  for (const auto& [number, name] : kLanguageNames) {
    if (number == primary_language) return name;
  }
  return {};
}

int primary_language_of_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  size_t end = 0;
  // A hyphen also ends the code, so "pt-BR" gives "pt" and then 22, just as "pt_BR" does.
  while (end < locale.size() && locale[end] != '_' && locale[end] != '.' && locale[end] != '@' &&
         locale[end] != '-') {
    ++end;
  }
  std::string code;
  for (char c : locale.substr(0, end)) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // A digit or other non-letter makes the whole locale unknown: "e1_US" gives 0. An empty code
    // skips this loop and gives 0 because the table has no empty entry.
    if (c < 'a' || c > 'z') return 0;
    code.push_back(c);
  }
  // The whole code must match, so "kok" gives 87 and not the 18 of "ko".
  for (const auto& [iso, number] : kLocaleLanguages) {
    if (iso == code) return number;
  }
  return 0;
}

std::u16string system_language_name() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::u16string value = host::env(variable);
    if (value.empty()) continue;
    std::string narrow;
    // A non-ASCII character becomes '?', which makes the locale unknown when it is in the language
    // code and has no effect after the separator.
    for (char16_t c : value) narrow.push_back(c < 0x80 ? char(c) : '?');
    // The first variable with a value decides, even when it names no language: LC_ALL=C with
    // LANG=de_DE gives an empty name, not GERMAN.
    return language_name(primary_language_of_locale(narrow));
  }
  return {};
}

}  // namespace teldora
