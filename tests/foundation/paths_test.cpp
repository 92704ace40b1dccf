/*
 * Checks how the program's folder is found, how %macros% at the start of a path are expanded, and
 * how paths with either separator are split, joined and compared. The fixture sets one program
 * path and a temporary home, config and data folder, from which the expected results are built.
 * Tests that need another program path set it themselves, and SetUp puts the usual one back for
 * the next test. Most checks are tables in which each row is traced by its input text.
 */
#include "foundation/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/log.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

std::string narrow(const std::u16string& text) { return to_utf8(text); }

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_settings_store(make_memory_settings_store());
    // The capital T is kept by app_path() and folded by normalize_path(), so both behaviours show
    // with this one path.
    set_app_full_name_for_testing(u"/opt/Teldora/bin/teldora");
  }
  testing::TempEnv m_env;
  std::u16string home() const { return from_utf8(m_env.path("home").string()); }
  std::u16string config() const { return from_utf8(m_env.path("config").string()); }
  std::u16string data() const { return from_utf8(m_env.path("data").string()); }
};

TEST_F(PathsTest, ProgramPaths) {
  EXPECT_EQ(app_full_name(), u"/opt/Teldora/bin/teldora");
  EXPECT_EQ(app_path(), u"/opt/Teldora/bin");
  EXPECT_EQ(app_name(), u"teldora");
}

// The data is found beside the executable first, then under the prefix an
// installed copy lives in; an executable with neither keeps its own folder.
TEST_F(PathsTest, ProgramFolderIsWhereTheDataIs) {
  namespace stdfs = std::filesystem;
  const stdfs::path prefix = m_env.path("prefix");
  stdfs::create_directories(prefix / "bin");
  const std::u16string bin = from_utf8((prefix / "bin").string());
  const std::u16string share = from_utf8((prefix / "share/teldora").string());
  // Names the program again before each question, so that the answer reflects the files on disk at
  // that moment.
  auto folder_of = [&]() {
    set_app_full_name_for_testing(bin + u"/teldora");
    return app_path();
  };
  EXPECT_EQ(folder_of(), bin) << "no data anywhere";
  stdfs::create_directories(prefix / "share/teldora");
  EXPECT_EQ(folder_of(), bin) << "an empty share/teldora is no installed copy";
  std::ofstream(prefix / "share/teldora/keyboard.txt") << "2=abc\n";
  EXPECT_EQ(folder_of(), share);
  EXPECT_EQ(expand_path(u"%app_path%/skins/bin/splash.skin"), share + u"/skins/bin/splash.skin");
  // Only the folder moves to share/teldora; the full name and the name still describe the
  // executable.
  EXPECT_EQ(app_full_name(), bin + u"/teldora");
  EXPECT_EQ(app_name(), u"teldora");
  std::ofstream(prefix / "bin/keyboard.txt") << "2=abc\n";
  EXPECT_EQ(folder_of(), bin) << "data beside the executable wins";
  set_app_full_name_for_testing(u"/teldora");
  // A program in the root has an empty folder, not "/", so %app_path%/x would still expand to /x.
  EXPECT_EQ(app_path(), u"");
}

TEST_F(PathsTest, ExpandPath) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  // A macro counts only at the start and in its exact spelling, while backslashes turn into
  // slashes even where no macro is known. %app_path%\skins\bin first becomes
  // /opt/Teldora/bin\skins\bin and ends as /opt/Teldora/bin/skins/bin. %program_files% is the
  // folder above the program's own, here /opt/Teldora. Documents is the default name when no
  // user-dirs.dirs says otherwise.
  const Case cases[] = {
      {u"%app_path%", u"/opt/Teldora/bin"},
      {u"%app_path%/skins/bin/splash.skin", u"/opt/Teldora/bin/skins/bin/splash.skin"},
      {u"%app_path%\\skins\\bin", u"/opt/Teldora/bin/skins/bin"},
      {u"%app_full_name%", u"/opt/Teldora/bin/teldora"},
      {u"%app_name%.txt", u"teldora.txt"},
      {u"skins/%app_path%", u"skins/%app_path%"},  // only at the start
      {u"%APP_PATH%/x", u"%APP_PATH%/x"},          // letter case matters
      {u"%app_path", u"%app_path"},                // shorter than the macro
      {u"%foo%\\x", u"%foo%/x"},
      {u"\\Temp\\x.txt", u"/Temp/x.txt"},
      {u"", u""},
      {u"%windows%\\fonts", u"/usr/share/fonts"},
      {u"%program_files%/x", u"/opt/Teldora/x"},
      {u"%my_documents%/x", home() + u"/Documents/x"},
      {u"%startup%", config() + u"/autostart"},
      {u"%programs%/a", data() + u"/applications/a"},
      {u"%start_menu%", data() + u"/applications"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.text));
    EXPECT_EQ(narrow(expand_path(c.text)), narrow(c.expected));
  }
}

TEST_F(PathsTest, DocumentsFolderFromUserDirs) {
  std::filesystem::create_directories(m_env.path("config"));
  {
    // The entry replaces the default Documents folder, and $HOME in it stands for the temporary
    // home.
    std::ofstream out(m_env.path("config/user-dirs.dirs"));
    out << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  }
  EXPECT_EQ(narrow(expand_path(u"%my_documents%/a")), narrow(home() + u"/Dokumente/a"));
}

TEST_F(PathsTest, SplittingFunctions) {
  struct Case {
    std::u16string path, dir, file, base, stripped, parent;
  };
  // Both separators count, and the last one of either kind ends the folder. dir keeps that
  // separator, so dir + file gives the path back in each row. base loses only what follows the
  // last dot of the file part: c.d.e gives c.d, and the dot in \a.b\readme is ignored. parent is
  // taken after a trailing separator is dropped, so /folder/ is treated as /folder and gives /.
  const Case cases[] = {
      {u"\\Storage Card\\my.skins\\default.skin", u"\\Storage Card\\my.skins\\", u"default.skin",
       u"default", u"\\Storage Card\\my.skins\\default.skin", u"\\Storage Card\\my.skins\\"},
      {u"\\a.b\\readme", u"\\a.b\\", u"readme", u"readme", u"\\a.b\\readme", u"\\a.b\\"},
      {u"/a\\b/c.d.e", u"/a\\b/", u"c.d.e", u"c.d", u"/a\\b/c.d.e", u"/a\\b/"},
      {u"/a/b\\c", u"/a/b\\", u"c", u"c", u"/a/b\\c", u"/a/b\\"},
      {u"name.txt", u"", u"name.txt", u"name", u"name.txt", u""},
      {u"/folder/", u"/folder/", u"", u"", u"/folder", u"/"},
      {u"", u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.path));
    EXPECT_EQ(dir_part(c.path), c.dir);
    EXPECT_EQ(file_part(c.path), c.file);
    EXPECT_EQ(base_name(c.path), c.base);
    EXPECT_EQ(strip_separator(c.path), c.stripped);
    EXPECT_EQ(parent_folder(c.path), c.parent);
  }
  EXPECT_EQ(strip_separator(u"/a//"), u"/a/");  // only one separator goes
}

TEST_F(PathsTest, JoinPath) {
  EXPECT_EQ(join_path(u"", u"x.txt"), u"x.txt");
  // A trailing separator is replaced by a slash and not doubled; earlier backslashes stay, and
  // macros are left unexpanded. With an empty folder no separator is added, so the name stays
  // relative.
  EXPECT_EQ(join_path(u"\\Temp\\", u"x.txt"), u"\\Temp/x.txt");
  EXPECT_EQ(join_path(u"/a", u"b"), u"/a/b");
  EXPECT_EQ(join_path(u"%app_path%", u"b"), u"%app_path%/b");
}

TEST_F(PathsTest, SamePath) {
  // Both sides are expanded, given slashes, lower-cased and stripped of the trailing separator
  // before comparing: each becomes /opt/teldora/bin/skins.
  EXPECT_TRUE(same_path(u"%app_path%/Skins/", u"\\OPT\\teldora\\BIN\\skins"));
  EXPECT_TRUE(same_path(u"/A/B", u"/a/b/"));
  EXPECT_FALSE(same_path(u"/a/b", u"/a/c"));
  EXPECT_EQ(normalize_path(u"%app_path%\\Skins\\"), u"/opt/teldora/bin/skins");
}

// German, Greek and Cyrillic capitals must fold too, and U+0130 gives a plain i with no combining
// dot. The Deseret letter is a surrogate pair that has to be folded as one: D801 DC00 becomes D801
// DC28. A lone surrogate passes through unchanged.
TEST_F(PathsTest, LowerCaseIsNotTheCLocale) {
  EXPECT_EQ(to_lower(u"ENGLISH.LNG"), u"english.lng");
  EXPECT_EQ(to_lower(u"\u00C4\u00D6\u00DC \u03A3\u0391 \u0416\u0414 \u0130"),
            u"\u00E4\u00F6\u00FC \u03C3\u03B1 \u0436\u0434 i");
  // A letter outside the basic plane (Deseret) and an unpaired surrogate.
  EXPECT_EQ(to_lower(u"\U00010400x\xD800"), u"\U00010428x\xD800");
}

TEST_F(PathsTest, SpecialFolderUnknownNumberIsEmpty) { EXPECT_EQ(special_folder(99), u""); }

TEST_F(PathsTest, OverlongProgramPathIsFatal) {
  // The slash and 1022 letters make 1023 characters, the longest path accepted; one letter more is
  // fatal.
  std::u16string fits = u"/" + std::u16string(1022, u'a');  // 1023 characters
  set_app_full_name_for_testing(fits);
  EXPECT_EQ(app_full_name(), fits);
  // The overlong name is set in a child process, so this process keeps the path that fits.
  EXPECT_EXIT(
      {
        set_app_full_name_for_testing(u"/" + std::u16string(1023, u'a'));
        expand_path(u"%app_path%");
      },
      ::testing::ExitedWithCode(kFatalExitCode),
      "Gluck: path is more then MAX_PATH long @ get_app_path\\(\\)");
}

}  // namespace
}  // namespace teldora
