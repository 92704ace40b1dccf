// The skin and language catalogs: the main skin's fall-backs, whether there
// is a choice, the sub-menus' entries and the switches.

#include "shell/catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/key_value_file.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "platform/host.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "shell/catalog_target.h"
#include "shell/language.h"
#include "shell/language_text.h"
#include "tests/support/temp_env.h"

namespace teldora {

// GoogleTest finds this by argument-dependent lookup, which does not search the unnamed namespace
// below, so it has to stand in the namespace of CatalogEntry. It makes a failed comparison of
// entry lists readable.
void PrintTo(const CatalogEntry& e, std::ostream* os) {
  *os << "{" << to_utf8(e.name) << ", \"" << to_utf8(e.caption) << "\", \"" << to_utf8(e.item_node)
      << "\", " << (e.checked ? "checked" : "-") << "}";
}

namespace {

namespace fsys = std::filesystem;

// Names the settings key for both the catalog calls and the helpers below, so the tests read and
// write the same settings as the code they check.
constexpr char16_t kApp[] = u"Teldora";

// Loads a "skin" when its file opens and does not say "broken"; remembers
// every path it was asked for.
class FakeSkin : public CatalogTarget {
 public:
  // The path is noted before the file is opened, so failed attempts count in tried as well. m_path
  // and loaded change only after a successful read, which leaves the previous skin in use when a
  // load fails.
  bool load_skin(const std::u16string& path) override {
    tried.push_back(path);
    File file;
    if (!file.open(path, File::Read)) return false;
    std::u16string content = read_text(file);
    if (content == u"broken") return false;
    m_path = path;
    loaded = content;
    return true;
  }
  const std::u16string& skin_path() const override { return m_path; }
  KeyValueFile& language() override { return m_language; }

  std::vector<std::u16string> tried;
  std::u16string loaded;  // the content of the skin in use

 private:
  std::u16string m_path;
  KeyValueFile m_language;
};

// Returns nullopt for a setting that is absent, so a test can tell "not stored" from a stored
// empty string.
std::optional<std::u16string> setting(const char16_t* name) {
  std::u16string value;
  if (!reg_read_string(user_settings_key(kApp), name, value)) return std::nullopt;
  return value;
}

// Each test starts in a program folder of its own with an empty settings store. Tests that loop
// over cases call use_folder() again with another TempEnv to get the same fresh start for each
// case.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { use_folder(m_env); }
  // The language table, settings store and program name are process-wide and would carry over into
  // the next test. A FakeSkin local to the test body, with the language table it owns, is already
  // destroyed when this runs.
  void TearDown() override {
    set_language_table(nullptr);
    set_settings_store(make_memory_settings_store());
    set_app_full_name_for_testing(host::executable_path());
  }

  // A fresh program folder with skins/bin and an empty settings store.
  void use_folder(testing::TempEnv& env) {
    // Later write_skin() and write_language() calls follow m_app, so they write into the folder
    // set last.
    m_app = env.path("app");
    fsys::create_directories(m_app / "skins" / "bin");
    // Makes %app_path% stand for m_app. No file named teldora is created; the path just supplies
    // the folder.
    set_app_full_name_for_testing(from_utf8((m_app / "teldora").string()));
    set_settings_store(make_memory_settings_store());
  }
  // A skin file whose content is its own file name (or "broken").
  void write_skin(const std::string& file, const std::string& content = "") {
    // With its own name as content, a skin shows in FakeSkin::loaded which file was really read:
    // blue.skin gives "blue.skin".
    std::ofstream(m_app / "skins" / "bin" / file, std::ios::binary)
        << (content.empty() ? file : content);
  }
  // The Id line lets text(u"Id") tell which language file is in effect.
  void write_language(const std::string& file) {
    std::ofstream(m_app / file, std::ios::binary) << "Id=" << file << "\r\n";
  }
  void set_setting(const char16_t* name, const std::u16string& value) {
    ASSERT_TRUE(reg_write_string(user_settings_key(kApp), name, value));
  }

  testing::TempEnv m_env;
  fsys::path m_app;
};

// The cases pin the order of attempts: the skin in the setting, then default, then whatever the
// folder listing offers apart from the splash skin. Each expects either the file that loads or,
// with null, that load_main_skin() returns false.
TEST_F(CatalogTest, MainSkinFallBacks) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> skins;  // file, content ("" = own name)
    const char16_t* setting;                                  // null: absent
    const char* loaded;                                       // null: none loads
  };
  const Case cases[] = {
      {"the setting", {{"default.skin", ""}, {"blue.skin", ""}}, u"blue", "blue.skin"},
      {"a deleted skin in the setting, then default", {{"default.skin", ""}, {"blue.skin", ""}},
       u"gone", "default.skin"},
      {"default in another letter case", {{"Default.skin", ""}, {"blue.skin", ""}}, nullptr,
       "Default.skin"},
      {"no default and no setting: the listing, never the splash skin",
       {{"splash.skin", ""}, {"red.skin", ""}}, nullptr, "red.skin"},
      {"a broken setting and default: the listing",
       {{"default.skin", "broken"}, {"blue.skin", "broken"}, {"red.skin", ""}}, u"blue",
       "red.skin"},
      {"the splash skin in any letter case is not a main skin",
       {{"Splash.skin", ""}, {"SPLASH.skin", ""}}, nullptr, nullptr},
      {"only the splash skin", {{"splash.skin", ""}}, nullptr, nullptr},
      {"no skins", {}, u"blue", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempEnv env;
    use_folder(env);
    for (const auto& [file, content] : c.skins) write_skin(file, content);
    if (c.setting) set_setting(u"Skin", c.setting);
    FakeSkin skin;
    EXPECT_EQ(load_main_skin(skin, kApp, u""), c.loaded != nullptr);
    EXPECT_EQ(skin.loaded, c.loaded ? from_utf8(c.loaded) : u"");
    ASSERT_GE(skin.tried.size(), 1u);
    // The setting's path is tried first even when the setting is absent. The name is then empty
    // and the path is "%app_path%/skins/bin/.skin", which opens nothing.
    EXPECT_EQ(skin.tried[0], u"%app_path%/skins/bin/" + std::u16string(c.setting ? c.setting : u"") +
                                 u".skin");
    // There is a second attempt only if the first failed, and it has to be default, before any
    // skin from the listing.
    if (skin.tried.size() > 1) {
      EXPECT_EQ(skin.tried[1], u"%app_path%/skins/bin/default.skin");
    }
    for (const std::u16string& path : skin.tried) EXPECT_NE(to_lower(base_name(path)), u"splash");
    // A fall-back is never remembered.
    EXPECT_EQ(setting(u"Skin"), c.setting ? std::optional<std::u16string>(c.setting) : std::nullopt);
  }
}

// The program folder holds a default.skin that would load if the base folder were ignored. The
// other folder has neither a default nor a skin named by a setting, so green.skin is found through
// the listing there, and its path begins with the given base instead of %app_path%.
TEST_F(CatalogTest, MainSkinFromAnotherBaseFolder) {
  const fsys::path other = m_env.path("other");
  fsys::create_directories(other / "skins" / "bin");
  std::ofstream(other / "skins" / "bin" / "green.skin") << "green";
  write_skin("default.skin");
  FakeSkin skin;
  const std::u16string base = from_utf8(other.string());
  ASSERT_TRUE(load_main_skin(skin, kApp, base));
  EXPECT_EQ(skin.loaded, u"green");
  EXPECT_EQ(skin.skin_path(), base + u"/skins/bin/green.skin");
}

// A choice needs two usable files: the splash skin does not count, nor do files with another
// extension. So default.skin with splash.skin gives false, and default.skin with blue.skin gives
// true.
TEST_F(CatalogTest, MoreThanOne) {
  struct Case {
    const char* name;
    std::vector<std::string> skins, languages;
    bool several_skins, several_languages;
  };
  const Case cases[] = {
      {"default and splash", {"default.skin", "splash.skin"}, {"english.lng"}, false, false},
      {"two skins, two languages", {"default.skin", "blue.skin"}, {"english.lng", "german.lng"},
       true, true},
      {"nothing", {}, {}, false, false},
      {"other files", {"default.skin", "blue.bmp"}, {"english.lng", "keyboard.txt"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempEnv env;
    use_folder(env);
    for (const std::string& f : c.skins) write_skin(f);
    for (const std::string& f : c.languages) write_language(f);
    // Languages lie in the program folder only, not in a sub-folder.
    std::ofstream(m_app / "skins" / "nested.lng") << "x=y";
    EXPECT_EQ(more_than_one_skin(), c.several_skins);
    EXPECT_EQ(more_than_one_language(), c.several_languages);
  }
}

// Code unit order puts capitals before small letters: "Default" comes before "blue" because D is
// 0x44 and b is 0x62. The entries keep the file's own letter case, and the splash skin is left
// out.
TEST_F(CatalogTest, SkinMenuListsInCodeUnitOrderAndChecksTheSkinInUse) {
  for (const char* f : {"red.skin", "blue.skin", "Default.skin", "splash.skin"}) write_skin(f);
  FakeSkin skin;
  ASSERT_TRUE(load_main_skin(skin, kApp, u""));  // "default" finds Default.skin
  std::vector<CatalogEntry> entries;
  // The bare command lists the skins and returns false, as nothing was switched. The node name
  // passed last ends up on the Cancel entry alone.
  EXPECT_FALSE(skin_menu(skin, kApp, u"Skin", entries, u"CancelItem"));
  const std::vector<CatalogEntry> expected = {
      {u"Skin#Default", u"", u"", true},
      {u"Skin#blue", u"", u"", false},
      {u"Skin#red", u"", u"", false},
      {u"Cancel", u"", u"CancelItem", false},
  };
  EXPECT_EQ(entries, expected);
}

TEST_F(CatalogTest, SkinSwitch) {
  for (const char* f : {"default.skin", "blue.skin"}) write_skin(f);
  write_skin("broken.skin", "broken");
  FakeSkin skin;
  ASSERT_TRUE(load_main_skin(skin, kApp, u""));
  std::vector<CatalogEntry> entries;

  // A command with a name after "#" switches, and true reports that another skin was loaded. The
  // setting stores the bare name, "blue", without folder or extension.
  EXPECT_TRUE(skin_menu(skin, kApp, u"Skin#blue", entries, u""));
  EXPECT_EQ(skin.loaded, u"blue.skin");
  EXPECT_EQ(skin.skin_path(), u"%app_path%/skins/bin/blue.skin");
  EXPECT_EQ(setting(u"Skin"), u"blue");

  // The skin in use is not loaded again.
  const size_t tries = skin.tried.size();
  EXPECT_FALSE(skin_menu(skin, kApp, u"Skin#blue", entries, u""));
  EXPECT_EQ(skin.tried.size(), tries);

  // Skins that are gone or do not load change nothing.
  for (const char16_t* command : {u"Skin#gone", u"Skin#broken"}) {
    // "gone" has no file, while broken.skin opens but is refused by its content. Both must leave
    // the setting alone, or the next start would look for a skin that cannot load.
    EXPECT_FALSE(skin_menu(skin, kApp, command, entries, u""));
    EXPECT_EQ(skin.loaded, u"blue.skin");
    EXPECT_EQ(setting(u"Skin"), u"blue");
  }
  // Switch commands, successful or not, add no menu entries.
  EXPECT_TRUE(entries.empty());

  // The choice is what the next start loads.
  FakeSkin next;
  // A second FakeSkin over the same settings store plays the part of the next program start.
  ASSERT_TRUE(load_main_skin(next, kApp, u""));
  EXPECT_EQ(next.loaded, u"blue.skin");
}

// Language entries carry the name as their caption too, unlike skin entries, whose caption is
// empty.
TEST_F(CatalogTest, LanguageMenuAndSwitch) {
  for (const char* f : {"russian.lng", "english.lng", "german.lng"}) write_language(f);
  set_setting(u"Language", u"german");
  FakeSkin skin;
  ASSERT_TRUE(load_language(skin.language(), kApp));
  std::vector<CatalogEntry> entries;
  EXPECT_FALSE(language_menu(skin, kApp, u"Language", entries, u"CancelItem"));
  const std::vector<CatalogEntry> expected = {
      {u"Language#english", u"english", u"", false},
      {u"Language#german", u"german", u"", true},
      {u"Language#russian", u"russian", u"", false},
      {u"Cancel", u"", u"CancelItem", false},
  };
  EXPECT_EQ(entries, expected);

  entries.clear();
  EXPECT_TRUE(language_menu(skin, kApp, u"Language#russian", entries, u""));
  // Checks the table that text() reads, since a stored setting alone would not prove that the
  // language changed.
  EXPECT_EQ(text(u"Id"), u"russian.lng");
  EXPECT_EQ(setting(u"Language"), u"russian");
  // Choosing the language already in use returns false, as with skins.
  EXPECT_FALSE(language_menu(skin, kApp, u"Language#russian", entries, u""));

  // german.lng deleted while the menu was open: nothing changes.
  fsys::remove(m_app / "german.lng");
  // The menu may be older than the folder's content, so a failed load has to keep both the current
  // texts and the setting.
  EXPECT_FALSE(language_menu(skin, kApp, u"Language#german", entries, u""));
  EXPECT_EQ(text(u"Id"), u"russian.lng");
  EXPECT_EQ(setting(u"Language"), u"russian");
  EXPECT_TRUE(entries.empty());
}

// The table is loaded as GERMAN.lng while the folder lists german.lng; the entry must be checked
// all the same. Entry 0 is english, 1 is german and 2 is Cancel.
TEST_F(CatalogTest, CheckedLanguageIgnoresLetterCase) {
  write_language("german.lng");
  write_language("english.lng");
  FakeSkin skin;
  ASSERT_TRUE(skin.language().load(u"%app_path%/GERMAN.lng"));
  std::vector<CatalogEntry> entries;
  language_menu(skin, kApp, u"Language", entries, u"");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(entries[0].checked);
  EXPECT_TRUE(entries[1].checked);
}

// Commands match exactly, including letter case. "Skins" merely begins like a skin command, and
// "language#english" names an existing file but has a small first letter. "Cancel" is ignored too,
// although both menus offer it.
TEST_F(CatalogTest, OtherCommandsAreNotTheCatalogs) {
  write_skin("default.skin");
  write_skin("blue.skin");
  write_language("english.lng");
  FakeSkin skin;
  ASSERT_TRUE(load_main_skin(skin, kApp, u""));
  for (const char16_t* command : {u"Sort", u"Skins", u"skin", u"Languages", u"language#english",
                                  u"Cancel", u""}) {
    SCOPED_TRACE(to_utf8(command));
    std::vector<CatalogEntry> entries;
    EXPECT_FALSE(skin_menu(skin, kApp, command, entries, u"x"));
    EXPECT_FALSE(language_menu(skin, kApp, command, entries, u"x"));
    EXPECT_TRUE(entries.empty());
  }
  EXPECT_EQ(skin.loaded, u"default.skin");
  // Loading the main skin at the start stored nothing either, so both settings are still absent.
  EXPECT_EQ(setting(u"Skin"), std::nullopt);
  EXPECT_EQ(setting(u"Language"), std::nullopt);
}

}  // namespace
}  // namespace teldora
