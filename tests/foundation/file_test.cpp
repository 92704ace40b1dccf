/*
 * Checks the file layer against real files in a temporary folder: opening and reading, path
 * lookup, searching, launching programs and web addresses, and finding another program's installed
 * file. The fixture swaps the process-wide settings store, application name and launcher for test
 * ones, so %app_path% leads into the temporary folder and launches are only recorded. Tests lay
 * out files with put(), act through the code under test, and compare the results with bytes_of(),
 * read_text() or the recorded calls. The swaps have to be in place before a test body runs, as
 * paths and launches depend on them.
 */
#include "foundation/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "platform/launcher.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace stdfs = std::filesystem;

// Creates missing parent folders and replaces earlier content, so one name can serve a whole table
// of cases. Binary mode writes the bytes unchanged, zero bytes included.
void put(const stdfs::path& path, std::string_view bytes) {
  stdfs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string bytes_of(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_settings_store(make_memory_settings_store());
    m_app = m_env.path("app");
    stdfs::create_directories(m_app);
    // The named program file need not exist; its folder is what %app_path% stands for.
    set_app_full_name_for_testing(from_utf8((m_app / "teldora").string()));
    auto recorder = std::make_unique<RecordingLauncher>();
    // set_launcher() takes ownership, so a plain pointer is kept for reading the calls. It is
    // valid only until the launcher is replaced in TearDown().
    m_launcher = recorder.get();
    set_launcher(std::move(recorder));
  }
  void TearDown() override {
    // These settings are shared by the process: a fresh launcher and store keep recorded calls and
    // registry values from reaching the next test.
    set_launcher(std::make_unique<RecordingLauncher>());
    set_settings_store(make_memory_settings_store());
    log();
  }
  std::u16string w(const stdfs::path& path) const { return from_utf8(path.string()); }

  testing::TempEnv m_env;
  stdfs::path m_app;
  RecordingLauncher* m_launcher = nullptr;
};

TEST_F(FileTest, ReadText) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  // Text is UTF-16 little-endian only if it starts with FF FE and has an even size; otherwise each
  // byte becomes the character of the same number. So E9 80 gives two characters, not part of a
  // UTF-8 sequence. Rows with zero bytes pass a length, since a plain literal would end at the
  // first zero.
  const Case cases[] = {
      {std::string("\xFF\xFE\x41\x00\x42\x00", 6), u"AB"},
      {"ABC", u"ABC"},
      {"A", u"A"},
      {"", u""},
      {"\xFF\xFE", u""},
      {"\xFF\xFE\x41", u"\u00FF\u00FEA"},  // odd: bytes, mark included
      {"AB", u"AB"},
      {"\xE9\x80", u"\u00E9\u0080"},
      {std::string("\xFE\xFF\x00\x41", 4), std::u16string(u"\u00FE\u00FF\u0000A", 4)},  // big-endian mark is no mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    put(m_app / "t.txt", c.bytes);
    File file(u"%app_path%/t.txt", File::Read);
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(read_text(file), c.text);
  }
  // From the current position, and at most `most` bytes.
  put(m_app / "t.txt", "xABCD");
  File file(u"%app_path%/t.txt", File::Read);
  EXPECT_EQ(file.skip(1), 1u);
  // Starts after the skipped x and stops at 3 bytes, leaving D unread.
  EXPECT_EQ(read_text(file, 3), u"ABC");
  File closed;
  EXPECT_EQ(read_text(closed), u"");
}

TEST_F(FileTest, OpenModes) {
  stdfs::path path = m_app / "m.bin";
  EXPECT_FALSE(File(u"%app_path%/m.bin", File::Read).is_open());

  put(path, "12345");
  {
    // WriteNew empties an existing file: the five bytes are gone before the first write. The block
    // closes the file, so bytes_of() sees what was written.
    File f(u"%app_path%/m.bin", File::WriteNew);
    ASSERT_TRUE(f.is_open());
    EXPECT_EQ(f.size(), 0u);
    EXPECT_EQ(f.write("ab", 2), 2u);
  }
  EXPECT_EQ(bytes_of(path), "ab");
  {
    File f(u"%app_path%/m.bin", File::Append);
    ASSERT_TRUE(f.is_open());
    // Append starts at the end, here 2, and keeps the old content.
    EXPECT_EQ(f.position(), 2u);
    f.write("cd", 2);
  }
  EXPECT_EQ(bytes_of(path), "abcd");
  {
    File f(u"%app_path%/m.bin", File::ReadWrite);
    ASSERT_TRUE(f.is_open());
    EXPECT_EQ(f.size(), 4u);
    // Reading and writing share one position: X replaces b at offset 1, the position moves to 2,
    // and the read returns cd.
    EXPECT_TRUE(f.seek(1));
    f.write("X", 1);
    char buf[2] = {};
    EXPECT_EQ(f.read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "cd");
    EXPECT_EQ(f.skip(10), 0u);  // at the end already
  }
  EXPECT_EQ(bytes_of(path), "aXcd");
  {
    // ReadWrite and Append both create a file that is absent, whereas Read at the top of this test
    // fails.
    File created(u"%app_path%/new.bin", File::ReadWrite);
    EXPECT_TRUE(created.is_open());
    File appended(u"%app_path%/new2.bin", File::Append);
    EXPECT_TRUE(appended.is_open());
  }
  File failed(u"%app_path%/missing/x", File::Read);
  char buf[4];
  // A file that failed to open can still be used: sizes and counts come back as 0, the other calls
  // as false.
  EXPECT_FALSE(failed.is_open());
  EXPECT_EQ(failed.read(buf, 4), 0u);
  EXPECT_EQ(failed.write(buf, 4), 0u);
  EXPECT_EQ(failed.size(), 0u);
  EXPECT_FALSE(failed.seek(0));
  EXPECT_FALSE(failed.flush());
  EXPECT_FALSE(File(u"%app_path%", File::Read).is_open());  // a folder is no file
}

TEST_F(FileTest, LetterCaseIsIgnoredWhenOpening) {
  put(m_app / "english.lng", "Cancel=Cancel");
  put(m_app / "skins" / "Bin" / "Default.skin", "S");
  struct Case {
    std::u16string path;
    std::string content;
  };
  // The files on disk are english.lng and skins/Bin/Default.skin. Each folder name as well as the
  // file name may differ in case, and backslashes work as separators.
  const Case cases[] = {
      {u"%app_path%/ENGLISH.LNG", "Cancel=Cancel"},
      {u"%app_path%/English.lng", "Cancel=Cancel"},
      {u"%app_path%/SKINS/bin/default.SKIN", "S"},
      {u"%app_path%\\Skins\\BIN\\Default.skin", "S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.path));
    File f(c.path, File::Read);
    ASSERT_TRUE(f.is_open());
    EXPECT_EQ(to_utf8(read_text(f)), c.content);
  }
  // Writing a new file into a folder written in other letter case lands in
  // that folder.
  { File(u"%app_path%/SKINS/new.txt", File::WriteNew).write("n", 1); }
  // On a case-sensitive file system a second folder named SKINS would leave this path missing, and
  // bytes_of() would return nothing.
  EXPECT_EQ(bytes_of(m_app / "skins" / "new.txt"), "n");
}

TEST_F(FileTest, TempFolder) {
  std::u16string temp = w(m_env.path("tmp"));
  // Only a whole first component Temp, in any letter case, is mapped to the temporary folder.
  // Temporary is a longer name and /a/Temp is not at the start, so both stay as they are.
  EXPECT_EQ(host_file_path(u"\\Temp\\x.txt"), temp + u"/x.txt");
  EXPECT_EQ(host_file_path(u"/TEMP/x.txt"), temp + u"/x.txt");
  EXPECT_EQ(host_file_path(u"/Temp"), temp);
  EXPECT_EQ(host_file_path(u"/Temporary/x"), u"/Temporary/x");
  EXPECT_EQ(host_file_path(u"/a/Temp/x"), u"/a/Temp/x");
}

class Collect : public FileVisitor {
 public:
  bool on_file(const std::u16string& path) override {
    files.push_back(to_utf8(path));
    // Returning false ends the search. The count is taken after adding: with stop_after 1 the
    // first file gives 1 < 1, so the search stops there.
    return files.size() < stop_after;
  }
  bool on_folder(const std::u16string& path) override {
    folders.push_back(to_utf8(path));
    return true;
  }
  // A folder listing has no fixed order, so results are sorted before comparing. Sorting is by
  // byte, which puts German.LNG before english.lng.
  std::vector<std::string> sorted_files() const {
    std::vector<std::string> s = files;
    std::sort(s.begin(), s.end());
    return s;
  }
  std::vector<std::string> files, folders;
  size_t stop_after = 1000;
};

TEST_F(FileTest, FindFiles) {
  put(m_app / "english.lng", "");
  put(m_app / "German.LNG", "");
  put(m_app / "readme.txt", "");
  put(m_app / "lng.dir" / "inner.lng", "");  // a folder that matches the file pattern
  put(m_app / "skins" / "a.lng", "");
  put(m_app / "skins" / "bin" / "b.lng", "");

  Collect flat;
  // The folder pattern matches nothing here, so no folder is reported, and with the last argument
  // false files in subfolders are not found.
  find_files(flat, u"%app_path%", u"*.lng", u"do_not_search", false);
  EXPECT_EQ(flat.sorted_files(),
            (std::vector<std::string>{"%app_path%/German.LNG", "%app_path%/english.lng"}));
  EXPECT_TRUE(flat.folders.empty());

  Collect deep;
  // The trailing slash does not double up in the results, and the pattern's letter case does not
  // matter. Paths keep the %app_path% prefix they were asked with.
  find_files(deep, u"%app_path%/", u"*.LNG", u"*", true);
  std::vector<std::string> expected = {"%app_path%/German.LNG", "%app_path%/english.lng",
                                       "%app_path%/lng.dir/inner.lng", "%app_path%/skins/a.lng",
                                       "%app_path%/skins/bin/b.lng"};
  EXPECT_EQ(deep.sorted_files(), expected);
  std::vector<std::string> folders = deep.folders;
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"%app_path%/lng.dir", "%app_path%/skins",
                                               "%app_path%/skins/bin"}));

  Collect one;
  find_files(one, u"%app_path%", u"?eadme.*", u"sk*", false);
  EXPECT_EQ(one.files, (std::vector<std::string>{"%app_path%/readme.txt"}));
  // A matching folder is reported even when the search does not go into subfolders.
  EXPECT_EQ(one.folders, (std::vector<std::string>{"%app_path%/skins"}));

  Collect stopped;
  stopped.stop_after = 1;
  find_files(stopped, u"%app_path%", u"*", u"*", true);
  EXPECT_EQ(stopped.files.size(), 1u);
  // Files are visited before folders, and a stop asked for by on_file() ends the whole search, so
  // no folder is reported.
  EXPECT_TRUE(stopped.folders.empty());

  Collect none;
  find_files(none, u"%app_path%/missing", u"*", u"*", true);
  EXPECT_TRUE(none.files.empty());
}

TEST_F(FileTest, ExecuteFile) {
  ASSERT_TRUE(reg_write_dword(kMakerKey, u"Log", 1));
  stdfs::path program = m_app / "chat";
  put(program, "#!/bin/sh\n");
  // With the execute bits set, chat is started as a program; Help.htm has none and is opened as a
  // document.
  stdfs::permissions(program, stdfs::perms(0755));
  put(m_app / "Help.htm", "<html>");

  EXPECT_FALSE(execute_file(u"%app_path%/missing.exe", u"a b"));
  // The missing file never reaches the launcher, though the attempt is still logged, as the end of
  // this test shows.
  EXPECT_TRUE(m_launcher->calls.empty());

  // Runs of spaces separate words, quotes hold a word together, and an empty pair of quotes gives
  // an empty word. Because -x starts with a dash, -- is put in front of all the words.
  EXPECT_TRUE(execute_file(u"%app_path%/chat", u"open:+49 \"two words\"  -x \"\""));
  ASSERT_EQ(m_launcher->calls.size(), 1u);
  EXPECT_FALSE(m_launcher->calls[0].is_open);
  EXPECT_EQ(m_launcher->calls[0].target, w(program));
  // A word that could be read as an option makes every word an operand.
  EXPECT_EQ(m_launcher->calls[0].args,
            (std::vector<std::u16string>{u"--", u"open:+49", u"two words", u"-x", u""}));

  EXPECT_TRUE(execute_file(u"%app_path%/help.HTM", u""));
  ASSERT_EQ(m_launcher->calls.size(), 2u);
  EXPECT_TRUE(m_launcher->calls[1].is_open);
  // The launcher gets the spelling found on disk, not the one asked for.
  EXPECT_EQ(m_launcher->calls[1].target, w(m_app / "Help.htm"));

  // The launcher's own failure is passed back to the caller.
  m_launcher->result = false;
  EXPECT_FALSE(execute_file(u"%app_path%/chat", u""));

  std::string app = m_app.string();
  std::u16string expected_log = u"execute_file(" + w(m_app) + u"/missing.exe} {a b)\n" +
                                u"execute_file(" + w(m_app) + u"/chat} {open:+49 \"two words\"  -x \"\")\n";
  std::string log_bytes = bytes_of(m_env.path("tmp/teldora.txt"));
  std::string expected = "\xFF\xFE";
  // The log is UTF-16 little-endian after its mark, so the low byte goes first: e is written as 65
  // 00.
  for (char16_t c : expected_log) {
    expected += static_cast<char>(c & 0xFF);
    expected += static_cast<char>(c >> 8);
  }
  // Only the beginning is compared, since the later calls in this test may add more lines.
  EXPECT_EQ(log_bytes.substr(0, expected.size()), expected);
}

TEST_F(FileTest, OpenUrl) {
  struct Case {
    std::u16string address;
    std::u16string opened;  // empty: refused
  };
  const Case cases[] = {
      {u"www.example.com", u"http://www.example.com"},
      {u"  example.com/a?b=c  ", u"http://example.com/a?b=c"},
      {u"localhost:8080/x", u"http://localhost:8080/x"},
      {u"https://example.com", u"https://example.com"},
      {u"HTTP://EXAMPLE.COM", u"HTTP://EXAMPLE.COM"},
      {u"mailto:a@example.com", u""},
      {u"javascript:alert(1)", u""},
      {u"file:///etc/passwd", u""},
      {u"-oProxyCommand=x", u""},
      {u"example.com/\nx", u""},
      {u"", u""},
      {u"   ", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.address));
    // One recorder serves all rows, so the calls of the row before have to go first.
    m_launcher->calls.clear();
    EXPECT_EQ(open_url(c.address), !c.opened.empty());
    if (c.opened.empty()) {
      EXPECT_TRUE(m_launcher->calls.empty());
    } else {
      ASSERT_EQ(m_launcher->calls.size(), 1u);
      EXPECT_TRUE(m_launcher->calls[0].is_open);
      EXPECT_EQ(m_launcher->calls[0].target, c.opened);
    }
  }
}

TEST_F(FileTest, InstalledFile) {
  const std::u16string key = u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Parley";
  std::u16string out;
  EXPECT_FALSE(installed_file(u"Parley", u"parley.exe", out));
  EXPECT_EQ(out, u"");

  ASSERT_TRUE(reg_write_string(key, u"InstallDir", w(m_app / "Parley")));
  EXPECT_FALSE(installed_file(u"Parley", u"parley.exe", out));
  // The path is filled in even though the file does not exist, so callers must go by the return
  // value, not by out.
  EXPECT_EQ(out, w(m_app / "Parley") + u"/parley.exe");

  put(m_app / "Parley" / "Parley.EXE", "");
  out.clear();
  EXPECT_TRUE(installed_file(u"Parley", u"parley.exe", out));
  // The file is found as Parley.EXE, but the returned path keeps the name that was asked for.
  EXPECT_EQ(out, w(m_app / "Parley") + u"/parley.exe");

  // An empty InstallDir counts as not installed, although the file from the step before is still
  // there.
  ASSERT_TRUE(reg_write_string(key, u"InstallDir", u""));
  EXPECT_FALSE(installed_file(u"Parley", u"parley.exe", out));
}

}  // namespace
}  // namespace teldora
