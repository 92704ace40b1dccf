/*
 * Checks that the log obeys its switch in the settings store at each call of log(), which bytes
 * reach the file, and how a fatal error ends the process. Each test gets a temporary environment
 * and a fresh memory store, sets the switch through the registry functions, streams text and
 * compares the whole file with the expected UTF-16 bytes. The store and the log stream are shared
 * by the process, and a new switch value is taken up when log() is next called, so some steps call
 * it with nothing to write.
 */
#include "foundation/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/keys.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "platform/fs.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

std::string bytes_of(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty string, so a comparison with expected bytes fails
  // without an exception.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string utf16le(std::u16string_view text) {
  // Byte-order mark first, then the low byte of each unit before the high one: u"ab" becomes FF FE
  // 61 00 62 00.
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_settings_store(make_memory_settings_store());
    set_app_full_name_for_testing(u"/opt/x/teldora.bin");
    log();  // the stream follows this store's switch, whatever a test before left
  }
  void TearDown() override {
    // Fixture members are destroyed after TearDown, so the stream takes up the empty store, where
    // the log is off, while the temporary folder still exists.
    set_settings_store(make_memory_settings_store());
    log();
  }
  void set_log(uint32_t value) { ASSERT_TRUE(reg_write_dword(kMakerKey, u"Log", value)); }
  // The program's file name with .txt added: /opt/x/teldora.bin logs to tmp/teldora.bin.txt.
  std::filesystem::path log_file() const { return m_env.path("tmp/teldora.bin.txt"); }

  testing::TempEnv m_env;
};

TEST_F(LogTest, SwitchedAtEveryCall) {
  log() << u"nothing";
  EXPECT_FALSE(log_enabled());
  EXPECT_FALSE(std::filesystem::exists(log_file()));

  set_log(1);
  log() << u"ab";
  EXPECT_TRUE(log_enabled());
  EXPECT_EQ(bytes_of(log_file()), utf16le(u"ab"));
  struct stat st {};
  ASSERT_EQ(::stat(log_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  set_log(0);
  log() << u"dropped";
  EXPECT_FALSE(log_enabled());
  // Switching off drops new text but leaves the file and what it holds.
  EXPECT_EQ(bytes_of(log_file()), utf16le(u"ab"));

  set_log(1);
  log() << u"c\u00e9\u4e2d\n";
  // Switching on again starts a new file, so "ab" is gone.
  EXPECT_EQ(bytes_of(log_file()), utf16le(u"c\u00e9\u4e2d\n"));
}

TEST_F(LogTest, AnOldFileIsReplacedNotReused) {
  {
    std::ofstream out(log_file());
    out << "old";
  }
  // Wider than the log's own mode, so finding 0600 later shows that the old file's mode was not
  // kept.
  std::filesystem::permissions(log_file(), std::filesystem::perms(0644));
  std::filesystem::path elsewhere = m_env.path("home/precious.txt");
  { std::ofstream(elsewhere) << "keep"; }

  set_log(1);
  log() << u"x";
  EXPECT_EQ(bytes_of(log_file()), utf16le(u"x"));
  struct stat st {};
  ASSERT_EQ(::stat(log_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link planted at the log's name is not followed.
  set_log(0);
  // Lets the stream see the switch off; the next set_log(1) is then a new start that opens the
  // log's name again.
  log();
  std::filesystem::remove(log_file());
  std::filesystem::create_symlink(elsewhere, log_file());
  set_log(1);
  log() << u"y";
  EXPECT_EQ(bytes_of(elsewhere), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(log_file()));
}

// A later start writes its first lines before it finds the running program
// and hands over: the running program's log must survive that start, and
// both programs' lines end up in it, none over another's.
TEST_F(LogTest, ALaterStartAddsToTheRunningProgramsLog) {
  const std::u16string path = from_utf8(log_file().string());
  std::ofstream(log_file(), std::ios::binary) << utf16le(u"running\n");
  {
    // Holding the .lock file plays the running program. It has to be held before the log is
    // switched on, and until it is off again.
    fs::FileLock running(path + u".lock", 0600, 0);
    ASSERT_TRUE(running.locked());
    set_log(1);
    log() << u"later\n";
    log().flush();
    std::string expected = utf16le(u"running\n");
    // Added text brings no second byte-order mark, so the two mark bytes are cut from the expected
    // tail.
    expected += utf16le(u"later\n").substr(2);
    EXPECT_EQ(bytes_of(log_file()), expected);
    set_log(0);
    log();
  }
  // With nobody holding the log, a start makes it anew.
  set_log(1);
  log() << u"fresh";
  EXPECT_EQ(bytes_of(log_file()), utf16le(u"fresh"));
}

TEST_F(LogTest, Formatting) {
  set_log(1);
  // The largest unsigned values must not come out as -1, a double gets six decimals, and a key
  // without a name gives nothing between its bars.
  log() << int32_t(-5) << u"|" << uint32_t(4294967295u) << u"|" << int64_t(-9000000000) << u"|"
        << uint64_t(18446744073709551615ull) << u"|" << 1.5 << u"|" << KeyName{KeyDown} << u"|"
        << KeyName{999} << u"|";
  EXPECT_EQ(bytes_of(log_file()),
            utf16le(u"-5|4294967295|-9000000000|18446744073709551615|1.500000|Down||"));
}

TEST_F(LogTest, SwitchInTheSettingsFileIsSeenAtTheNextCall) {
  std::filesystem::path reg = m_env.path("config/teldora/registry.reg");
  std::filesystem::create_directories(reg.parent_path());
  set_settings_store(make_file_settings_store(from_utf8(reg.string())));
  log() << u"off";
  EXPECT_FALSE(log_enabled());
  {
    // Written past the store, which has to notice the change by itself. The inner block closes the
    // file before log() is called.
    std::ofstream out(reg);
    out << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn]\n"
           "\"Log\"=dword:00000001\n";
  }
  log() << u"on";
  EXPECT_TRUE(log_enabled());
  EXPECT_EQ(bytes_of(log_file()), utf16le(u"on"));
}

TEST_F(LogTest, FatalWritesTheGluckLineAndExitsWithThree) {
  set_log(1);
  log() << u"before\n";
  // The statement runs in a child process and the pattern is matched against its stderr; the log
  // file it adds to is the one read below.
  EXPECT_EXIT(fatal(u"Singleton::Singleton()", u"Singleton is already instantiated"),
              ::testing::ExitedWithCode(kFatalExitCode),
              "Gluck: Singleton is already instantiated @ Singleton::Singleton\\(\\)");
  EXPECT_EQ(bytes_of(log_file()),
            utf16le(u"before\nGluck: Singleton is already instantiated @ Singleton::Singleton()\n"));
}

TEST_F(LogTest, FatalWithTheLogOffStillExitsWithThree) {
  EXPECT_EXIT(fatal(u"get_app_path()", u"path is more then MAX_PATH long"),
              ::testing::ExitedWithCode(kFatalExitCode), "Gluck: ");
  EXPECT_FALSE(std::filesystem::exists(log_file()));
}

}  // namespace
}  // namespace teldora
