/*
 * Checks a settings store that keeps registry keys and values in a .reg text file, and the change
 * stamps of a store held in memory. The file tests work from both sides: put() and text_of() touch
 * the bytes directly, while store() goes through the interface, so what a read returns can be
 * compared with what is on disk. Two tests fork real processes that write to one file at once or
 * are killed while writing. The memory store needs no file, so its test does without the fixture.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/fs.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

const std::u16string kKey = u"HKEY_CURRENT_USER\\Software\\Quarn\\Teldora";

// Binary mode keeps line endings and trailing spaces as they are on disk. A file that cannot be
// opened gives an empty string.
std::string text_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

SettingValue dword(uint32_t v) {
  SettingValue value;
  value.type = SettingValue::Type::Dword;
  value.dword = v;
  return value;
}

// Leaves the type at SettingValue's default, so it relies on that default meaning text.
SettingValue text(std::u16string t) {
  SettingValue value;
  value.text = std::move(t);
  return value;
}

// GoogleTest builds a new fixture object for each test, and with it a new m_env. Within a test,
// file() names one fixed path, so put() and all stores meet in the same file.
class SettingsFileTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return m_env.path("config/teldora/registry.reg"); }
  // Each call makes another store object, so a value written through one and read through the next
  // has to come from the file.
  std::unique_ptr<SettingsStore> store() const {
    return make_file_settings_store(from_utf8(file().string()));
  }
  // A stream makes no folders, so the parent is made first. The old content is replaced, and the
  // temporary stream closes at the end of the statement, so the bytes are there for the next read.
  void put(const std::string& content) const {
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << content;
  }

  testing::TempEnv m_env;
};

TEST_F(SettingsFileTest, BadLinesAreSkippedAndKept) {
  // The order matters: the first two lines stand before any header, "Broken" to "BadUtf8" stand
  // under a valid one, and "Orphan" follows a header without its closing bracket. "TooLong" has
  // nine hex digits, and in "BadUtf8" the byte C3 lacks its continuation byte.
  const std::string garbage[] = {
      "this is not a line",
      "\"Outside\"=dword:00000001",  // before any key
      "[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]",
      "\"Broken\"=dword:xyz",
      "\"TooLong\"=dword:123456789",
      "\"Hex\"=hex:01,02",
      "@=\"default value\"",
      "\"Unclosed\"=\"abc",
      "\"BadEscape\"=\"a\\nb\"",
      "\"Trailing\"=\"a\" junk",
      "\"BadUtf8\"=\"\xC3\x28\"",
      "[HKEY_CURRENT_USER\\Software\\Quarn\\Broken",
      "\"Orphan\"=dword:00000002",  // under a header that cannot be read
      "[-HKEY_CURRENT_USER\\Deleted]",
  };
  std::string content = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n; a comment\r\n";
  for (const std::string& line : garbage) content += line + "\r\n";
  // The header is repeated because the lines before it end in a deleted key. Uppercase DWORD, a
  // single digit and trailing spaces must still read as 2.
  content += "[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n\"Skin\"=\"dark\"\n\"Sorting\"=DWORD:2  \n";
  put(content);

  auto s = store();
  SettingValue v;
  ASSERT_TRUE(s->read(kKey, u"Skin", v));
  EXPECT_EQ(v.text, u"dark");
  ASSERT_TRUE(s->read(kKey, u"Sorting", v));
  EXPECT_EQ(v.type, SettingValue::Type::Dword);
  EXPECT_EQ(v.dword, 2u);
  for (const char16_t* name : {u"Outside", u"Broken", u"TooLong", u"Hex", u"Unclosed", u"BadEscape",
                               u"Trailing", u"BadUtf8", u"Orphan"}) {
    SCOPED_TRACE(to_utf8(name));
    EXPECT_FALSE(s->read(kKey, name, v));
    // The unclosed header must not count as a key either, so "Orphan" is found under neither name.
    EXPECT_FALSE(s->read(u"HKEY_CURRENT_USER\\Software\\Quarn\\Broken", name, v));
  }

  ASSERT_TRUE(s->write(kKey, u"Language", text(u"english")));
  std::string rewritten = text_of(file());
  for (const std::string& line : garbage) {
    SCOPED_TRACE(line);
    // The input lines ended in CRLF; finding each one directly before a bare LF shows that the
    // rewrite keeps the text but changes the line ending.
    EXPECT_NE(rewritten.find(line + "\n"), std::string::npos);
  }
  EXPECT_NE(rewritten.find("; a comment\n"), std::string::npos);
  // An untouched value keeps its exact spelling, even the trailing spaces, and a new value goes
  // right after the last one of its key.
  EXPECT_NE(rewritten.find("\"Sorting\"=DWORD:2  \n\"Language\"=\"english\"\n"), std::string::npos)
      << rewritten;
  ASSERT_TRUE(store()->read(kKey, u"Language", v));
  EXPECT_EQ(v.text, u"english");
}

TEST_F(SettingsFileTest, NewFileSyntax) {
  auto s = store();
  ASSERT_TRUE(s->write(u"HKEY_CURRENT_USER\\Software\\Quarn", u"Log", dword(1)));
  ASSERT_TRUE(s->write(u"HKEY_CURRENT_USER\\Software\\Quarn", u"SIPPreference", dword(0)));
  ASSERT_TRUE(s->write(kKey, u"Skin", text(u"default")));
  ASSERT_TRUE(s->write(kKey, u"Path", text(u"C:\\a \"q\"")));
  // Keys and values stand in the order they were first written, with a blank line between keys.
  // Numbers are padded to eight hex digits, and backslashes and quotes are escaped: C:\a "q"
  // becomes C:\\a \"q\".
  EXPECT_EQ(text_of(file()),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarn]\n"
            "\"Log\"=dword:00000001\n"
            "\"SIPPreference\"=dword:00000000\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n"
            "\"Skin\"=\"default\"\n"
            "\"Path\"=\"C:\\\\a \\\"q\\\"\"\n");
  EXPECT_TRUE(std::filesystem::exists(file().string() + ".lock"));
}

TEST_F(SettingsFileTest, AKeyWrittenTwiceReadsLikeAnImport) {
  put("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:00000001\n"
      "\"y\"=dword:00000001\n\n[HKEY_CURRENT_USER\\B]\n\"x\"=dword:00000005\n\n"
      "[hkey_current_user\\a]\n\"X\"=dword:00000002\n");
  auto s = store();
  SettingValue v;
  // Key and value names match without regard to case and the later line wins: x is 1, then X is 2,
  // so 2 is read. y stands only in the first section and still counts.
  ASSERT_TRUE(s->read(u"HKEY_CURRENT_USER\\A", u"x", v));
  EXPECT_EQ(v.dword, 2u);
  ASSERT_TRUE(s->read(u"HKEY_CURRENT_USER\\A", u"y", v));
  EXPECT_EQ(v.dword, 1u);
  ASSERT_TRUE(s->write(u"HKEY_CURRENT_USER\\A", u"z", dword(3)));
  ASSERT_TRUE(s->write(u"HKEY_CURRENT_USER\\A", u"x", dword(4)));
  // Both writes go to the key's last section: z is added there and X becomes 4 under its old
  // spelling, while the earlier x stays 1.
  EXPECT_EQ(text_of(file()),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:00000001\n"
            "\"y\"=dword:00000001\n\n[HKEY_CURRENT_USER\\B]\n\"x\"=dword:00000005\n\n"
            "[hkey_current_user\\a]\n\"X\"=dword:00000004\n\"z\"=dword:00000003\n");
  ASSERT_TRUE(s->read(u"HKEY_CURRENT_USER\\B", u"x", v));
  EXPECT_EQ(v.dword, 5u);
}

TEST_F(SettingsFileTest, AChangeByHandIsSeenAtTheNextRead) {
  auto s = store();
  ASSERT_TRUE(s->write(kKey, u"Skin", text(u"a")));
  SettingValue v;
  ASSERT_TRUE(s->read(kKey, u"Skin", v));
  uint64_t stamp = s->change_stamp();
  EXPECT_EQ(s->change_stamp(), stamp);  // nothing changed
  // Same length, written at once: only the stamp tells.
  put("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n"
      "\"Skin\"=\"b\"\n");
  EXPECT_NE(s->change_stamp(), stamp);
  ASSERT_TRUE(s->read(kKey, u"Skin", v));
  EXPECT_EQ(v.text, u"b");

  std::filesystem::remove(file());
  // The store has just read "b", so a false here shows that it does not answer from what it read
  // before.
  EXPECT_FALSE(s->read(kKey, u"Skin", v));  // and the read makes no file again
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SettingsFileTest, FileModeIsKeptOnRewrite) {
  auto s = store();
  ASSERT_TRUE(s->write(kKey, u"Skin", text(u"a")));
  EXPECT_EQ(std::filesystem::status(file()).permissions(), std::filesystem::perms(0600));
  std::filesystem::permissions(file(), std::filesystem::perms(0640));
  ASSERT_TRUE(s->write(kKey, u"Skin", text(u"b")));
  // A rewrite that gave the file the mode of a new one, 0600, would fail here.
  EXPECT_EQ(std::filesystem::status(file()).permissions(), std::filesystem::perms(0640));
}

TEST_F(SettingsFileTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 200;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    // The child makes its own store after the fork and leaves through _exit, so it neither runs
    // destructors copied from the parent nor goes on into the remaining tests.
    if (children[c] == 0) {
      auto s = store();
      bool ok = true;
      for (int i = 0; i < kWrites; ++i) {
        std::u16string name = u"p" + from_utf8(std::to_string(c)) + u"_" + from_utf8(std::to_string(i));
        // The write stands before "&& ok" so that it still runs after an earlier one failed.
        ok = s->write(kKey, name, dword(static_cast<uint32_t>(i))) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto s = store();
  int found = 0;
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kWrites; ++i) {
      std::u16string name = u"p" + from_utf8(std::to_string(c)) + u"_" + from_utf8(std::to_string(i));
      SettingValue v;
      // Names run from p0_0 to p1_199. Had one process rewritten the file from content read before
      // the other's write, that value would be missing and the count below 400.
      if (s->read(kKey, name, v) && v.dword == static_cast<uint32_t>(i)) ++found;
    }
  }
  EXPECT_EQ(found, 2 * kWrites);
}

TEST_F(SettingsFileTest, AKilledWriterLeavesAWholeFile) {
  {
    auto s = store();
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(s->write(kKey, u"base" + from_utf8(std::to_string(i)), text(u"value")));
  }
  // Covers just the lines this test writes. The whole line must match, so a number cut to fewer
  // than eight digits fails.
  const std::regex well_formed(
      "(|Windows Registry Editor Version 5\\.00|\\[[^\\]]+\\]|\"[a-z0-9]+\"=(dword:[0-9a-f]{8}|\"[a-z]+\"))");
  // The delay before the kill grows from 2 ms to 35 ms over the rounds, so that it hits the writer
  // at different points.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto s = store();
      // The loop has no end; the child stops only when it is killed.
      for (uint32_t i = 0;; ++i) s->write(kKey, u"counter", dword(i));
    }
    ::usleep(static_cast<useconds_t>(2000 + round * 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the writer is gone before the file is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    std::istringstream lines(text_of(file()));
    std::string line;
    while (std::getline(lines, line)) EXPECT_TRUE(std::regex_match(line, well_formed)) << line;
    auto s = store();
    // A file cut at a line end would pass the pattern, so the values written before the first kill
    // are read back too.
    for (int i = 0; i < 20; ++i) {
      SettingValue v;
      ASSERT_TRUE(s->read(kKey, u"base" + from_utf8(std::to_string(i)), v));
      EXPECT_EQ(v.text, u"value");
    }
  }
  // The next write sweeps away what killed writers left.
  ASSERT_TRUE(store()->write(kKey, u"after", dword(1)));
  for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "registry.reg" || name == "registry.reg.lock") << name;
  }
}

TEST(SettingsMemoryStore, StampChangesWithWritesAndKeys) {
  auto s = make_memory_settings_store();
  uint64_t stamp = s->change_stamp();
  SettingValue v;
  EXPECT_FALSE(s->read(kKey, u"Skin", v));
  EXPECT_EQ(s->change_stamp(), stamp);  // a read makes no key
  ASSERT_TRUE(s->open_key(kKey));
  EXPECT_NE(s->change_stamp(), stamp);  // open_key does
  // Taken again after open_key, so that the next comparison tests only the read of a missing value
  // in an existing key.
  stamp = s->change_stamp();
  EXPECT_FALSE(s->read(kKey, u"Skin", v));
  EXPECT_EQ(s->change_stamp(), stamp);
  ASSERT_TRUE(s->write(kKey, u"Skin", text(u"x")));
  EXPECT_NE(s->change_stamp(), stamp);
  // A new store never repeats a stamp another store gave.
  EXPECT_NE(make_memory_settings_store()->change_stamp(), s->change_stamp());
}

}  // namespace
}  // namespace teldora
