/*
 * Checks the registry functions: splitting a key path into root and subkey, then reading and
 * writing texts and numbers below it. The fixture installs either a memory or a file store as the
 * settings store of the whole process, so each of its tests runs on both. With the file store,
 * tests also look at the file's text or open it again. Output variables are filled before a read
 * to show that a failed read leaves them alone, and the change stamp shows that nothing was
 * written.
 */
#include "foundation/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings_store.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

constexpr std::u16string_view kAppKey = u"HKEY_CURRENT_USER\\Software\\Quarn\\Teldora";

TEST(SplitRegistryPath, Roots) {
  struct Case {
    std::u16string path;
    RegistryRoot root;
    std::u16string subkey;
  };
  // Root names are matched whole and with their letter case, unlike the keys below them. A bare
  // root has an empty subkey just as an unknown root does, so callers have to look at root to tell
  // the two apart.
  const Case cases[] = {
      {u"HKEY_USERS\\x", RegistryRoot::Users, u"x"},
      {u"HKEY_CURRENT_USER\\Software\\Quarn", RegistryRoot::CurrentUser, u"Software\\Quarn"},
      {u"HKEY_LOCAL_MACHINE\\Software\\Apps\\P", RegistryRoot::LocalMachine, u"Software\\Apps\\P"},
      {u"HKEY_CLASSES_ROOT\\.txt", RegistryRoot::ClassesRoot, u".txt"},
      {u"HKEY_CURRENT_USER", RegistryRoot::CurrentUser, u""},
      {u"HKEY_CURRENT_CONFIG\\x", RegistryRoot::None, u""},
      {u"hkey_current_user\\x", RegistryRoot::None, u""},
      {u"HKEY_USERSX\\x", RegistryRoot::None, u""},  // the root's name must end
      {u"", RegistryRoot::None, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.path));
    RegistryPath split = split_registry_path(c.path);
    EXPECT_EQ(split.root, c.root);
    EXPECT_EQ(split.subkey, c.subkey);
  }
}

// The registry functions on both stores: the rules must not depend on which.
class RegistryTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The folder is not made here: the file store has to create it at its first write, and must
    // not do so for a read.
    m_file = m_env.path("config/teldora/registry.reg");
    if (GetParam())
      set_settings_store(make_file_settings_store(from_utf8(m_file.string())));
    else
      set_settings_store(make_memory_settings_store());
  }
  // Drops the file store before m_env is destroyed, so that later tests do not work on a file in
  // this test's folder.
  void TearDown() override { set_settings_store(make_memory_settings_store()); }

  bool file_store() const { return GetParam(); }
  // Reads the disk afresh at each call; a missing file gives an empty text.
  std::string file_text() const {
    std::ifstream in(m_file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testing::TempEnv m_env;
  std::filesystem::path m_file;
};

// Reading settings on a fresh profile must leave it fresh: no key, no file.
TEST_P(RegistryTest, ReadOfAbsentKeyFailsAndWritesNothing) {
  uint64_t before = settings_store().change_stamp();
  std::u16string language = u"default";
  EXPECT_FALSE(reg_read_string(kAppKey, u"Language", language));
  uint32_t log = 5;
  EXPECT_FALSE(reg_read_dword(kMakerKey, u"Log", log));
  EXPECT_EQ(language, u"default");
  EXPECT_EQ(log, 5u);
  EXPECT_EQ(settings_store().change_stamp(), before);
  if (file_store()) {
    EXPECT_FALSE(std::filesystem::exists(m_file.parent_path()));
  }
  // A file that is there is read and left as it was.
  ASSERT_TRUE(reg_write_dword(kMakerKey, u"Log", 0));
  const std::string text = file_text();
  // Taken again because the write above was itself a change.
  before = settings_store().change_stamp();
  EXPECT_FALSE(reg_read_string(kAppKey, u"Language", language));
  EXPECT_EQ(settings_store().change_stamp(), before);
  if (file_store()) {
    // A read must not even rewrite the file in another form.
    EXPECT_EQ(file_text(), text);
  }
}

TEST_P(RegistryTest, EmptyStringReadsAsEmptyAndTrue) {
  // An empty text is a stored value: the read succeeds and overwrites the variable, unlike the
  // read of an absent value.
  ASSERT_TRUE(reg_write_string(kAppKey, u"Skin", u""));
  std::u16string skin = u"x";
  EXPECT_TRUE(reg_read_string(kAppKey, u"Skin", skin));
  EXPECT_EQ(skin, u"");
}

TEST_P(RegistryTest, ValueOfAnotherTypeIsAbsent) {
  // Types are not converted: the text "2" is not read as the number 2, and sorting keeps its 1.
  ASSERT_TRUE(reg_write_string(kAppKey, u"Sorting", u"2"));
  uint32_t sorting = 1;
  EXPECT_FALSE(reg_read_dword(kAppKey, u"Sorting", sorting));
  EXPECT_EQ(sorting, 1u);
  ASSERT_TRUE(reg_write_dword(kAppKey, u"Skin", 7));
  std::u16string skin = u"default";
  EXPECT_FALSE(reg_read_string(kAppKey, u"Skin", skin));
  EXPECT_EQ(skin, u"default");
}

TEST_P(RegistryTest, UnknownRootTouchesNothing) {
  // Refused before the store is reached: the stamp stays the same, and no file appears even for
  // the write.
  uint64_t before = settings_store().change_stamp();
  EXPECT_FALSE(reg_write_dword(u"HKEY_CURRENT_CONFIG\\Software", u"Log", 1));
  uint32_t value = 5;
  EXPECT_FALSE(reg_read_dword(u"HKEY_CURRENT_CONFIG\\Software", u"Log", value));
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(settings_store().change_stamp(), before);
  if (file_store()) {
    EXPECT_FALSE(std::filesystem::exists(m_file));
  }
}

TEST_P(RegistryTest, DwordWriteAndRead) {
  // Zero follows 1 to show that it is stored as a value like the others. 0xFFFFFFFF comes last
  // because the file check below looks for ffffffff.
  for (uint32_t v : {1u, 0u, 0xFFFFFFFFu}) {
    ASSERT_TRUE(reg_write_dword(kMakerKey, u"SIPPreference", v));
    // A value that is not in the list, so a read that succeeds without storing anything is
    // noticed.
    uint32_t read = 12345;
    EXPECT_TRUE(reg_read_dword(kMakerKey, u"SIPPreference", read));
    EXPECT_EQ(read, v);
  }
  if (file_store()) {
    EXPECT_NE(file_text().find("[HKEY_CURRENT_USER\\Software\\Quarn]\n\"SIPPreference\"=dword:ffffffff\n"),
              std::string::npos)
        << file_text();
  }
}

TEST_P(RegistryTest, KeysAndNamesIgnoreLetterCase) {
  ASSERT_TRUE(reg_write_string(kAppKey, u"Skin", u"default"));
  std::u16string skin;
  EXPECT_TRUE(reg_read_string(u"HKEY_CURRENT_USER\\SOFTWARE\\quarn\\teldora", u"SKIN", skin));
  EXPECT_EQ(skin, u"default");
  // Other letter case in both key and name must reach the existing value, not make a second one.
  ASSERT_TRUE(reg_write_string(u"HKEY_CURRENT_USER\\software\\QUARN\\Teldora", u"skin", u"dark"));
  EXPECT_TRUE(reg_read_string(kAppKey, u"Skin", skin));
  EXPECT_EQ(skin, u"dark");
  if (file_store()) {
    // One key, one value, in the letter case first written.
    std::string text = file_text();
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n\"Skin\"=\"dark\"\n"),
              std::string::npos)
        << text;
    // The later spelling of the key must not get into the file.
    EXPECT_EQ(text.find("QUARN"), std::string::npos) << text;
  }
}

TEST_P(RegistryTest, TextsRoundTrip) {
  // Characters with a meaning in a .reg line: backslash and quote need escaping there, so C:\a "b"
  // is held as C:\\a \"b\", and = also separates name from value.
  const std::u16string texts[] = {u"C:\\a \"b\"", u"Z\u00fcrich \u65e5\u672c", u"\\\\", u"\"", u"a=b"};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(to_utf8(text));
    ASSERT_TRUE(reg_write_string(kAppKey, u"Language", text));
    // A new store has to get the text from disk, not from the memory of the one that wrote it. The
    // memory store is kept, since a new one would be empty.
    if (file_store()) set_settings_store(make_file_settings_store(from_utf8(m_file.string())));
    std::u16string read;
    EXPECT_TRUE(reg_read_string(kAppKey, u"Language", read));
    EXPECT_EQ(read, text);
  }
}

TEST_P(RegistryTest, TextEndsAtNulAndLineBreaksAreRefused) {
  // The length 5 is needed to get the NUL and "cd" into the string; without it the constructor
  // would stop after "ab".
  ASSERT_TRUE(reg_write_string(kAppKey, u"Skin", std::u16string(u"ab\0cd", 5)));
  std::u16string skin;
  EXPECT_TRUE(reg_read_string(kAppKey, u"Skin", skin));
  EXPECT_EQ(skin, u"ab");
  // Values are kept one to a line in the file, so a line break is refused in text and name alike,
  // by both stores. The refused write leaves the earlier "ab" in place.
  EXPECT_FALSE(reg_write_string(kAppKey, u"Skin", u"a\nb"));
  EXPECT_FALSE(reg_write_string(kAppKey, u"Sk\rin", u"a"));
  EXPECT_TRUE(reg_read_string(kAppKey, u"Skin", skin));
  EXPECT_EQ(skin, u"ab");
}

// The generated suffix makes test names end in /Memory or /File, so a failure shows which store
// broke the rule.
INSTANTIATE_TEST_SUITE_P(Stores, RegistryTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

}  // namespace
}  // namespace teldora
