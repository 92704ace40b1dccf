#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/launcher.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace stdfs = std::filesystem;

// Waits for a file the started program writes; a program that never starts
// fails the test after a generous limit.
std::string wait_for(const stdfs::path& path) {
  for (int i = 0; i < 500; ++i) {
    if (stdfs::exists(path)) {
      std::ifstream in(path);
      std::stringstream s;
      s << in.rdbuf();
      std::string text = s.str();
      if (!text.empty() && text.back() == '.') return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "(nothing)";
}

TEST(PosixLauncher, SpawnPassesAnArgumentVectorWithoutAShell) {
  testing::TempEnv env;
  stdfs::path out = env.path("args.txt");
  stdfs::path script = env.path("show args");
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$OUT.part\"\n"
         "printf . >> \"$OUT.part\"; mv \"$OUT.part\" \"$OUT\"\n";
  }
  stdfs::permissions(script, stdfs::perms(0755));
  env.set("OUT", out.string());
  auto launcher = make_posix_launcher();
  EXPECT_TRUE(launcher->spawn(from_utf8(script.string()),
                              {u"-x", u"two words", u"$(touch pwned)", u"; rm -rf /", u"\u00fc"}));
  // "-x" could be an option of the program: it goes after "--".
  EXPECT_EQ(wait_for(out), "[--][-x][two words][$(touch pwned)][; rm -rf /][\u00fc].");
  EXPECT_FALSE(stdfs::exists("pwned"));

  // Words that no program reads as options are passed as they are.
  stdfs::remove(out);
  EXPECT_TRUE(launcher->spawn(from_utf8(script.string()), {u"open:+49", u"a-b", u""}));
  EXPECT_EQ(wait_for(out), "[open:+49][a-b][].");

  stdfs::path plain = env.path("plain.txt");
  std::ofstream(plain) << "x";
  EXPECT_FALSE(launcher->spawn(from_utf8(plain.string()), {}));  // not executable
  EXPECT_FALSE(launcher->spawn(from_utf8(env.path("missing").string()), {}));
  EXPECT_FALSE(launcher->spawn(from_utf8(env.root().string()), {}));  // a folder
}

TEST(PosixLauncher, OpenRefusesWhatLooksLikeAnOption) {
  auto launcher = make_posix_launcher();
  EXPECT_FALSE(launcher->open(u"--help"));
  EXPECT_FALSE(launcher->open(u""));
  RecordingLauncher recording;
  EXPECT_FALSE(recording.open(u"-x"));
  EXPECT_TRUE(recording.calls.empty());
}

}  // namespace
}  // namespace teldora
