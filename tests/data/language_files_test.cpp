// The shipped language files against what asks for their texts: the keys
// the screens look up (written in their sources, composed at run time, or
// named by the shipped skins), the same keys in every language, the files'
// encoding, and the help page each language links to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/key_value_file.h"
#include "model/contact.h"
#include "platform/utf.h"

namespace teldora {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = TELDORA_SOURCE_DIR;
const char* const kLanguages[] = {"english", "german", "russian"};

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

KeyValueFile::Map language(const std::string& name) {
  return KeyValueFile::parse_text(
      KeyValueFile::decode(read_bytes(kSource / "data" / (name + ".lng"))));
}

// Keys the screens ask for that no literal text(u"...") in their sources
// shows: menu commands, confirmations and the texts the skins' elements are
// given by the screens.
const char* const kScreenKeys[] = {
    // The main menu, its sub-menus and the four buttons of its first item;
    // a menu's caption is its name's text.
    "MainMenu", "NewOrUpdateContact", "NewContact", "AddContacts", "BindContacts", "EraseContacts", "Sort", "SortByFirstname",
    "SortByLastname", "SortByCompany", "Language", "Skin", "Cancel", "About", "Help", "Minimize",
    "Exit", "Add2NewContact", "Add2Existing",
    // The questions before the test entries change the address book.
    "ReallyAddContacts", "ReallyBindContacts", "ReallyEraseContacts", "Yes", "No",
    // Messages, the help page, the about box.
    "NoSkins", "Help_link", "AboutText", "UnknownCaller",
    // Tabs, lists and keypad.
    "Contacts", "Favorites", "Recents", "Menu", "Call", "Close", "NoContacts", "NoMatches",
    "NoFavorites"};

// Skin texts meant to show as they stand.
const std::set<std::string> kShownAsWritten = {"Teldora"};

void add_matches(const std::string& text, const std::regex& pattern, std::set<std::string>& keys) {
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it)
    keys.insert((*it)[1]);
}

// The literal keys the program's screens and shell look up: text(u"Key")
// and the names of menu entries (entry(u"Key"), MenuEntry{u"Key"}).
std::set<std::string> keys_in_sources() {
  std::set<std::string> keys;
  const std::regex lookup(R"re(\btext\(u"([^"\\]+)"\))re");
  const std::regex entry(R"re(\b(?:menu_entry|entry|MenuEntry)[({]u"([^"\\]+)")re");
  for (const char* folder : {"screens", "shell", "actions"}) {
    if (!fs::is_directory(kSource / folder)) continue;
    for (const auto& file : fs::recursive_directory_iterator(kSource / folder)) {
      const std::string ext = file.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = read_bytes(file.path());
      add_matches(text, lookup, keys);
      add_matches(text, entry, keys);
    }
  }
  return keys;
}

// The "text" properties of the shipped skins that have the form of a key
// (a capital, then letters, digits, '_' or '#', with a small letter among
// them): "Contacts" is looked up, "ABC" or "5" are shown as written. The
// gallery is the engine's sample sheet, not a skin of the program.
std::set<std::string> keys_in_skins() {
  std::set<std::string> keys;
  const std::regex property(R"re(string\s+text\s*=\s*"([^"\\]*)")re");
  const std::regex key_form("[A-Z][A-Za-z0-9_#]*[a-z][A-Za-z0-9_#]*");
  for (const auto& file : fs::recursive_directory_iterator(kSource / "data" / "skins")) {
    if (file.path().extension() != ".tskin" ||
        file.path().parent_path().filename() == "gallery")
      continue;
    std::set<std::string> texts;
    add_matches(read_bytes(file.path()), property, texts);
    for (const std::string& t : texts)
      if (std::regex_match(t, key_form) && !kShownAsWritten.count(t)) keys.insert(t);
  }
  return keys;
}

TEST(LanguageFiles, EveryLanguageHasEveryKeyTheScreensAskFor) {
  std::map<std::string, std::string> wanted;  // key -> who asks
  for (const char* key : kScreenKeys) wanted[key] = "the screens";
  for (int i = 0; i < kFieldKindCount; ++i)
    wanted[to_utf8(field_kind_name(field_kind_from_int(i)))] = "a field kind";
  for (const std::string& key : keys_in_sources()) {
    // The four-button item shows its buttons' texts, never the entry's.
    if (key != "Magic4Buttons") wanted.emplace(key, "a source");
  }
  for (const std::string& key : keys_in_skins()) wanted.emplace(key, "a skin");
  for (const char* name : kLanguages) {
    SCOPED_TRACE(name);
    const KeyValueFile::Map texts = language(name);
    ASSERT_FALSE(texts.empty());
    for (const auto& [key, who] : wanted)
      EXPECT_TRUE(texts.count(from_utf8(key))) << key << " (asked for by " << who << ")";
  }
}

TEST(LanguageFiles, EveryLanguageHasTheKeysOfEnglish) {
  const KeyValueFile::Map english = language("english");
  for (const char* name : kLanguages) {
    SCOPED_TRACE(name);
    const KeyValueFile::Map texts = language(name);
    for (const auto& [key, value] : english)
      EXPECT_TRUE(texts.count(key)) << to_utf8(key);
    for (const auto& [key, value] : texts)
      EXPECT_TRUE(english.count(key)) << to_utf8(key) << " is not in english.lng";
  }
}

// UTF-16 with its mark and CR LF: a file saved as UTF-8 would be read one
// byte a character and show Cyrillic or umlauts as garbage.
TEST(LanguageFiles, AreUtf16WithMarkAndCrLf) {
  for (const char* name : kLanguages) {
    SCOPED_TRACE(name);
    const std::string bytes = read_bytes(kSource / "data" / (std::string(name) + ".lng"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    ASSERT_EQ(bytes.size() % 2, 0u);
    const std::u16string text = KeyValueFile::decode(bytes);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == u'\r') << "LF alone at " << i;
      } else if (text[i] == u'\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n') << "CR alone at " << i;
      }
    }
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
  }
}

TEST(LanguageFiles, TheAboutTextHoldsOnePlaceForTheVersion) {
  for (const char* name : kLanguages) {
    SCOPED_TRACE(name);
    const std::u16string about = language(name)[u"AboutText"];
    const size_t at = about.find(u"%s");
    ASSERT_NE(at, std::u16string::npos);
    EXPECT_EQ(about.find(u'%', at + 2), std::u16string::npos) << to_utf8(about);
  }
}

// The page the menu's Help opens: "%app_path%/" + the text of Help_link.
TEST(LanguageFiles, EachLanguageLinksToItsOwnInstalledHelpPage) {
  std::set<std::u16string> pages;
  for (const char* name : kLanguages) {
    SCOPED_TRACE(name);
    const std::u16string link = language(name)[u"Help_link"];
    ASSERT_FALSE(link.empty());
    EXPECT_TRUE(pages.insert(link).second) << "shared with another language";
    const fs::path page = fs::path(TELDORA_BIN_DIR) / to_utf8(link);
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    const std::string html = read_bytes(page);
    EXPECT_NE(html.find("<html"), std::string::npos);
    EXPECT_NE(html.find("</html>"), std::string::npos);
  }
}

}  // namespace
}  // namespace teldora
