// Choosing the start-up language, switching it, the system language from the
// locale, text lookups, and the shipped language files.

#include "shell/language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/key_value_file.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "platform/host.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "shell/catalog_listing.h"
#include "shell/language_text.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;

// Drives language loading and switching against throwaway folders of small .lng files. A test
// places the files, points the program's full name into that folder so that %app_path% leads
// there, sets the stored choice and the locale variables, and then loads. The result is read back
// from the table, from text() and from the settings store. The current table, the store and the
// program name are process-wide, so the fixture sets them up before a test and resets them
// afterwards. The tests of locale names and of the shipped files need none of this and run without
// the fixture.
constexpr char16_t kApp[] = u"Teldora";

// Writes each UTF-16 unit low byte first, after the two mark bytes: Ж, U+0416, becomes 16 04.
// Surrogate pairs need no special care, since their halves are written as two units in order.
std::string utf16le_with_bom(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return bytes;
}

// Keeps an absent setting apart from a stored empty one. The start-up cases use both, and expect
// nullopt for the first and an empty string for the second.
std::optional<std::u16string> setting(const char16_t* name) {
  std::u16string value;
  if (!reg_read_string(user_settings_key(kApp), name, value)) return std::nullopt;
  return value;
}

// A program folder of its own, an empty settings store, no locale.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app = m_env.path("app");
    fsys::create_directories(m_app);
    // No file called teldora is created. Just the folder part of this name matters, as the place
    // where the language files are looked for.
    set_app_full_name_for_testing(from_utf8((m_app / "teldora").string()));
    set_settings_store(make_memory_settings_store());
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) m_env.unset(name);
  }
  void TearDown() override {
    // Tables loaded in a test body are locals and have ended by now, so the current-table pointer
    // must not be left on one of them.
    set_language_table(nullptr);
    set_settings_store(make_memory_settings_store());
    set_app_full_name_for_testing(host::executable_path());
  }

  // name.lng whose key "Id" names it.
  void write_language(const std::string& file, const std::u16string& extra = u"") {
    // The Id value repeats the file name, so a loaded table tells which file it came from:
    // german.lng holds "Id=german.lng". The stream is a temporary and closes at the end of this
    // statement, so the file is complete before anything loads it.
    std::ofstream(m_app / file, std::ios::binary)
        << utf16le_with_bom(u"Id=" + from_utf8(file) + u"\r\nCancel=x\r\n" + extra);
  }
  void set_setting(const std::u16string& name) {
    ASSERT_TRUE(reg_write_string(user_settings_key(kApp), u"Language", name));
  }

  testing::TempEnv m_env;
  fsys::path m_app;
};

TEST_F(LanguageTest, StartUpFallBacks) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    const char16_t* setting;  // null: absent
    std::vector<std::pair<const char*, const char*>> locale;
    const char* loaded;  // null: none loads
    // The expected path keeps the spelling the search used, not the one on disk. It stays empty
    // when nothing loads, because the table was only parsed from text.
    const char16_t* path;
  };
  // The spelling in the path shows which step succeeded. A stored setting is used as written, a
  // locale gives the upper-case language name, and the last resort is lower-case english. For
  // de_AT.UTF-8 the language is 7, named GERMAN, so the path is %app_path%/GERMAN.lng, and the
  // file german.lng still opens under it.
  const Case cases[] = {
      {"the setting", {"english.lng", "german.lng"}, u"german", {{"LANG", "ru_RU.UTF-8"}},
       "german.lng", u"%app_path%/german.lng"},
      {"a deleted setting, then the device language",
       {"english.lng", "french.lng"}, u"klingon", {{"LANG", "fr_FR.UTF-8"}}, "french.lng",
       u"%app_path%/FRENCH.lng"},
      {"a German locale finds german.lng", {"english.lng", "german.lng"}, nullptr,
       {{"LANG", "de_DE.UTF-8"}}, "german.lng", u"%app_path%/GERMAN.lng"},
      {"LC_ALL before LANG", {"english.lng", "german.lng", "russian.lng"}, u"",
       {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}}, "russian.lng",
       u"%app_path%/RUSSIAN.lng"},
      {"LC_MESSAGES before LANG", {"english.lng", "german.lng", "russian.lng"}, nullptr,
       {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ru_RU"}}, "russian.lng",
       u"%app_path%/RUSSIAN.lng"},
      {"an empty LC_ALL does not count", {"english.lng", "german.lng"}, nullptr,
       {{"LC_ALL", ""}, {"LANG", "de_AT.UTF-8"}}, "german.lng", u"%app_path%/GERMAN.lng"},
      {"the C locale, then english", {"english.lng", "german.lng"}, nullptr, {{"LANG", "C"}},
       "english.lng", u"%app_path%/english.lng"},
      {"a language without a name, then english", {"english.lng", "german.lng"}, nullptr,
       {{"LANG", "ga_IE.UTF-8"}}, "english.lng", u"%app_path%/english.lng"},
      {"the device language without a file, then english", {"english.lng"}, nullptr,
       {{"LANG", "fr_FR.UTF-8"}}, "english.lng", u"%app_path%/english.lng"},
      {"nothing at all", {}, u"german", {{"LANG", "de_DE.UTF-8"}}, nullptr, u""},
      {"files of another kind", {"english.txt", "lng"}, nullptr, {}, nullptr, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, store and cleared locale, repeating the fixture's set-up.
    // Otherwise files left by an earlier case could satisfy a later one that expects a fall-back.
    testing::TempEnv env;
    m_app = env.path("app");
    fsys::create_directories(m_app);
    set_app_full_name_for_testing(from_utf8((m_app / "teldora").string()));
    set_settings_store(make_memory_settings_store());
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) env.unset(name);
    for (const auto& [name, value] : c.locale) env.set(name, value);
    for (const std::string& file : c.files) write_language(file);
    // A null setting writes nothing, while u"" stores an empty string. Both must lead on to the
    // locale.
    if (c.setting) set_setting(c.setting);
    set_language_table(nullptr);

    KeyValueFile table;
    // The table starts with a known entry, so a failed load can be seen to leave its contents
    // alone.
    table.parse(u"Id=before");
    const bool loaded = load_language(table, kApp);
    EXPECT_EQ(loaded, c.loaded != nullptr);
    EXPECT_EQ(table.value(u"Id"), c.loaded ? from_utf8(c.loaded) : u"before");
    EXPECT_EQ(table.path(), c.path);
    // Checks that loading also made the table the current one. With no current table the lookup
    // returns the key itself, here "Id".
    EXPECT_EQ(text(u"Id"), c.loaded ? from_utf8(c.loaded) : u"Id");
    // A fall-back is never remembered.
    EXPECT_EQ(setting(u"Language"), c.setting ? std::optional<std::u16string>(c.setting)
                                              : std::nullopt);
  }
}

TEST_F(LanguageTest, WithoutSettingSystemLanguageOrEnglishTheFirstListedFileLoads) {
  m_env.set("LANG", "fr_FR.UTF-8");
  write_language("german.lng");
  write_language("russian.lng");
  // The test lists the folder itself instead of assuming an order, since either of the two files
  // may come first. French has no file here and neither has English, so the load must settle on
  // listed[0].
  const std::vector<std::u16string> listed = list_catalog_files(u"%app_path%", u"*.lng");
  ASSERT_EQ(listed.size(), 2u);
  KeyValueFile table;
  ASSERT_TRUE(load_language(table, kApp));
  EXPECT_EQ(table.path(), listed[0]);
  EXPECT_EQ(table.value(u"Id"), file_part(listed[0]));
}

TEST_F(LanguageTest, ListedFilesThatDoNotOpenArePassedOver) {
  // Several folders of names that list but cannot be opened, beside one
  // real file: wherever the folder lists the real one, it is what loads.
  bool a_broken_one_came_first = false;
  // A single folder might happen to list the real file first and prove nothing about skipping. If
  // the six names came in random order, that would happen in all four folders about once in 1296
  // runs.
  for (int folder = 0; folder < 4; ++folder) {
    SCOPED_TRACE(folder);
    testing::TempEnv env;
    m_app = env.path("app");
    fsys::create_directories(m_app);
    set_app_full_name_for_testing(from_utf8((m_app / "teldora").string()));
    write_language("russian.lng");
    for (int i = 0; i < 5; ++i) {
      // The link's target is never created, so the name appears in the listing but opening it
      // fails.
      fsys::create_symlink(m_app / "missing-target",
                           m_app / ("broken" + std::to_string(folder) + std::to_string(i) + ".lng"));
    }
    const std::vector<std::u16string> listed = list_catalog_files(u"%app_path%", u"*.lng");
    ASSERT_EQ(listed.size(), 6u);
    // Records that at least one folder really made the loader step over a broken name. The check
    // after the loop fails if none did.
    if (file_part(listed[0]) != u"russian.lng") a_broken_one_came_first = true;
    KeyValueFile table;
    ASSERT_TRUE(load_language(table, kApp));
    EXPECT_EQ(table.path(), u"%app_path%/russian.lng");
  }
  EXPECT_TRUE(a_broken_one_came_first) << "every folder listed the real file first";
}

TEST_F(LanguageTest, SwitchingLoadsAndRemembersOnlyARealChange) {
  write_language("english.lng", u"Sort=Sort\r\n");
  write_language("german.lng", u"Sort=Sortieren\r\n");
  KeyValueFile table;
  // With no setting and no locale this loads english.lng through the fall-back, which is the state
  // the first switch below has to recognise as already loaded.
  ASSERT_TRUE(load_language(table, kApp));
  ASSERT_EQ(text(u"Sort"), u"Sort");

  // The language already loaded: no load, no write.
  EXPECT_FALSE(switch_language(table, kApp, u"english"));
  // Asking for the loaded language must not turn a fall-back into a stored choice.
  EXPECT_EQ(setting(u"Language"), std::nullopt);

  EXPECT_TRUE(switch_language(table, kApp, u"german"));
  EXPECT_EQ(text(u"Sort"), u"Sortieren");
  EXPECT_EQ(table.path(), u"%app_path%/german.lng");
  EXPECT_EQ(setting(u"Language"), u"german");

  // A file that does not open changes nothing.
  EXPECT_FALSE(switch_language(table, kApp, u"french"));
  EXPECT_EQ(text(u"Sort"), u"Sortieren");
  EXPECT_EQ(setting(u"Language"), u"german");

  // Letter case makes another path text, so the same file loads again.
  EXPECT_TRUE(switch_language(table, kApp, u"GERMAN"));
  EXPECT_EQ(setting(u"Language"), u"GERMAN");

  // The setting chooses the language at the next start.
  KeyValueFile next;
  // A fresh table shares nothing with the switched one, so the stored name alone can lead it to
  // German. The path repeats the upper-case spelling last stored.
  ASSERT_TRUE(load_language(next, kApp));
  EXPECT_EQ(next.path(), u"%app_path%/GERMAN.lng");
}

TEST_F(LanguageTest, TextIsTheKeyWithoutALanguageOrAValue) {
  EXPECT_EQ(text(u"NoSkins"), u"NoSkins");
  KeyValueFile table;
  table.parse(u"NoSkins=none\n");
  // The table is registered by address, and it has to be released below before this local ends.
  set_language_table(&table);
  EXPECT_EQ(text(u"NoSkins"), u"none");
  EXPECT_EQ(text(u"Missing"), u"Missing");
  KeyValueFile other;
  release_language_table(&other);  // not the current one: kept
  EXPECT_EQ(text(u"NoSkins"), u"none");
  // Releasing clears the current table when the address matches, after which lookups return their
  // keys again.
  release_language_table(&table);
  EXPECT_EQ(text(u"NoSkins"), u"NoSkins");
}

TEST(SystemLanguage, LocalesAndLanguageNumbers) {
  struct Case {
    const char* locale;
    int number;
    const char16_t* name;
  };
  // The language part decides, whatever its letter case: EN_us gives 9, and territory, encoding
  // and modifier change nothing. A number need not have a name, as ga gives 60 and an empty
  // string. Names can be shared too: sr gives 26, which is called CROATIAN. Unknown or malformed
  // codes such as xx and d3 give 0, as do C, POSIX and an empty locale.
  const Case cases[] = {
      {"de_DE.UTF-8", 7, u"GERMAN"},     {"de_CH", 7, u"GERMAN"},
      {"ru_RU.KOI8-R", 25, u"RUSSIAN"},  {"en", 9, u"ENGLISH"},
      {"EN_us", 9, u"ENGLISH"},          {"pt_BR.UTF-8", 22, u"PORTUGUESE"},
      {"nb_NO.UTF-8", 20, u"NORWEGIAN"}, {"sr_RS@latin", 26, u"CROATIAN"},
      {"zh_TW.Big5", 4, u"CHINESE"},     {"be_BY", 35, u"BYELORUSSIAN"},
      {"ne_NP", 97, u"NEPALI"},          {"ks_IN", 96, u"KASHMIRI"},
      {"ga_IE.UTF-8", 60, u""},          {"fy_NL", 98, u""},
      {"C", 0, u""},                     {"C.UTF-8", 0, u""},
      {"POSIX", 0, u""},                 {"", 0, u""},
      {"xx_YY", 0, u""},                 {"d3_DE", 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(primary_language_of_locale(c.locale), c.number);
    EXPECT_EQ(language_name(c.number), c.name);
  }
  // The numbers without a name.
  for (int number : {0, 23, 40, 46, 48, 53, 58, 61, 64, 66, 80, 88, 90, 95, 98, 99, 1024, -1}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(language_name(number), u"");
  }
  EXPECT_EQ(language_name(1), u"ARABIC");
  // 47 and 89 each sit between two numbers without a name, so a name table shifted by one entry
  // would fail here.
  EXPECT_EQ(language_name(47), u"MACEDONIAN");
  EXPECT_EQ(language_name(89), u"SINDHI");
}

// Every shipped language holds the same keys, all the program uses so far.
TEST(ShippedLanguages, HoldEveryKey) {
  const char* names[] = {"english", "german", "russian"};
  std::set<std::u16string> first_keys;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string path = std::string(TELDORA_SOURCE_DIR) + "/data/" + name + ".lng";
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as no bytes and stops the test here, before the mark is
    // compared.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    KeyValueFile table;
    ASSERT_TRUE(table.load(from_utf8(path)));
    std::set<std::u16string> keys;
    for (const auto& [key, value] : table.entries()) {
      keys.insert(key);
      EXPECT_FALSE(value.empty()) << to_utf8(key);
    }
    for (const char16_t* key : {u"NoSkins", u"Language", u"Skin", u"Cancel", u"Skin#default"})
      EXPECT_TRUE(keys.count(key)) << to_utf8(key);
    // The first language, english, becomes the reference. Comparing whole sets then catches a key
    // that is missing from a later file as well as one that only the later file has.
    if (first_keys.empty()) first_keys = keys;
    EXPECT_EQ(keys, first_keys);
  }
}

}  // namespace
}  // namespace teldora
