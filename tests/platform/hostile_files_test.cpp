// A FIFO where Teldora expects one of its files (a card, the settings file,
// favorites.dat, the call database) must read as absent at once, not hang
// the program in open() until some writer comes along.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/key_value_file.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

// Runs check in a child process under an alarm, so that a read that blocks
// fails the test instead of hanging the suite. The child's exit code: 0 when
// check held, 1 when it did not.
std::string run_watched(const std::function<bool()>& check) {
  pid_t child = fork();
  if (child == 0) {
    alarm(20);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "lost the child";
  if (WIFSIGNALED(status))
    return WTERMSIG(status) == SIGALRM ? "blocked (still waiting after 20 s)"
                                       : "killed by signal " + std::to_string(WTERMSIG(status));
  return WEXITSTATUS(status) == 0 ? "" : "read the FIFO as a file";
}

TEST(HostileFiles, FifoReadsAsAbsentWithoutBlocking) {
  testing::TempEnv env;
  const std::string folder = env.path("hostile").string();
  std::filesystem::create_directories(folder);
  const std::u16string wide = from_utf8(folder);
  const std::u16string key = u"HKEY_CURRENT_USER\\Software\\Quarn\\Teldora";

  struct Case {
    const char* name;
    std::function<bool()> reads_as_absent;
  };
  const std::vector<Case> cases = {
      {"x.vcf",
       [&] {
         auto cards = make_posix_contact_folder(wide, u"");
         return cards && !cards->read(u"x.vcf", 1 << 20);
       }},
      {"registry.reg",
       [&] {
         auto settings = make_file_settings_store(wide + u"/registry.reg");
         SettingValue value;
         // Neither read nor replaced by a write: it is not our file.
         return !settings->read(key, u"Skin", value) &&
                !settings->write(key, u"Skin", SettingValue{SettingValue::Type::String, u"x", 0});
       }},
      {"favorites.dat",
       [&] {
         KeyValueFile favorites;
         return !favorites.load(wide + u"/favorites.dat");
       }},
      {"records.db",
       [&] {
         auto calls = make_sqlite_call_log(wide + u"/records.db");
         std::vector<CallLogEntry> entries;
         return !calls->read_all(entries) && entries.empty();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(run_watched(c.reads_as_absent), "");
    struct stat st {};
    EXPECT_TRUE(lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
  }
}

}  // namespace
}  // namespace teldora
