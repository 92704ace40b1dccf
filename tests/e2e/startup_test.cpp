// Start-up as the user meets it: the log lines in order, and what shows
// when the language files or the splash skin are missing. Each test runs a
// copy of the program from a program folder of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/scripted_program.h"
#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;

struct Started {
  int exit_code = -1;
  std::string err;
  std::string log;  // the diagnostic log, as UTF-8 (ASCII lines)
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = env.path("program");
    fsys::create_directories(program / "skins/bin");
    fsys::copy_file(fsys::path(TELDORA_BIN_DIR) / "teldora", program / "teldora");
    // The log on, so that the start-up can be followed.
    fsys::create_directories(env.path("config/teldora"));
    std::ofstream(env.path("config/teldora/registry.reg"))
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn]\n"
           "\"Log\"=dword:00000001\n";
    std::ofstream(env.path("script.txt")) << "wait 100\nquit\n";
    env.set("TELDORA_SCRIPT", env.path("script.txt").string());
    env.set("LANG", "C");
    env.unset("LC_ALL");
    env.unset("LC_MESSAGES");
  }
  void ship_languages() {
    for (const char* name : {"english.lng", "german.lng"})
      fsys::copy_file(fsys::path(TELDORA_BIN_DIR) / name, program / name);
  }
  void ship_splash() {
    fsys::copy_file(fsys::path(TELDORA_BIN_DIR) / "skins/bin/splash.skin",
                    program / "skins/bin/splash.skin");
    fsys::copy(fsys::path(TELDORA_BIN_DIR) / "skins/bin/splash", program / "skins/bin/splash",
               fsys::copy_options::recursive);
  }
  Started start() {
    const std::string err_path = env.path("stderr.txt").string();
    Started s;
    s.exit_code = testing::run_program((program / "teldora").string(), {}, err_path);
    s.err = slurp(err_path);
    s.log = e2e::program_log(env);
    return s;
  }
  static std::string slurp(const std::string& path) { return e2e::slurp(path); }

  testing::TempEnv env;
  fsys::path program;
};

TEST_F(StartupTest, LogLinesComeInOrder) {
  ship_languages();
  ship_splash();
  // A main skin, so that the loader makes the main form.
  fsys::copy_file(fsys::path(TELDORA_E2E_SKINS) / "screens.skin", program / "skins/bin/default.skin");
  std::ofstream(env.path("script.txt")) << "wait 1000\nquit\n";
  const Started s = start();
  ASSERT_EQ(s.exit_code, 0) << s.err;
  size_t at = 0;
  for (const char* line : {" start: 1\n", " start: 2\n", " GameBase 0\n", " GameBase 5\n",
                           "Application::Application() this=", " start: 3\n", " start: 5\n",
                           " start: 6\n", " start: run: 2\n", " start: run: 3\n",
                           " start: run: 4\n", " start: run: 5\n", " WinMain 10\n",
                           "Application::~Application()\n"}) {
    const size_t found = s.log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << s.log;
    at = found + 1;
  }
  EXPECT_EQ(s.log.find(" start: 4"), std::string::npos);
  EXPECT_EQ(s.err.find("message box"), std::string::npos) << s.err;
}

TEST_F(StartupTest, WithoutLanguagesTheTwoLineMessageShowsAndTheProgramEnds) {
  ship_splash();
  const Started s = start();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_NE(s.err.find("message box: Teldora: No languages, please reinstall\n"
                       "Не найдены языковые файлы, нужна переустановка\n"),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.log.find(" start: 3\n"), std::string::npos);
  EXPECT_EQ(s.log.find(" start: 5\n"), std::string::npos);
  EXPECT_EQ(s.log.find(" start: 6\n"), std::string::npos);
}

TEST_F(StartupTest, WithoutTheSplashSkinTheNoSkinsTextShows) {
  ship_languages();
  const Started s = start();
  EXPECT_EQ(s.exit_code, 0);
  // The English text for "NoSkins" (english.lng is the language with no
  // setting and a C locale).
  EXPECT_NE(s.err.find("message box: Teldora: No skins found, please reinstall\n"),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.log.find(" start: 5\n"), std::string::npos);
  EXPECT_EQ(s.log.find(" start: 6\n"), std::string::npos);
}

}  // namespace
}  // namespace teldora
