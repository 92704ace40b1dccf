// The teldora program run whole: headless with a script, and without any
// display at all.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_shot.h"
#include "tests/support/process.h"
#include "tests/support/unix_socket.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

struct ProgramRun {
  int exit_code = -1;
  std::string err;
};

// A program folder of the test's own: the program, its language files and a
// splash skin that shows nothing, so that frames show the black background.
std::string blank_program(const testing::TempEnv& env) {
  namespace fsys = std::filesystem;
  const fsys::path folder = env.path("program");
  if (fsys::exists(folder / "teldora")) return (folder / "teldora").string();
  fsys::create_directories(folder / "skins/bin");
  fsys::copy_file(fsys::path(TELDORA_BIN_DIR) / "teldora", folder / "teldora");
  fsys::copy_file(fsys::path(TELDORA_BIN_DIR) / "english.lng", folder / "english.lng");
  fsys::copy_file(fsys::path(TELDORA_E2E_SKINS) / "blank.skin", folder / "skins/bin/splash.skin");
  return (folder / "teldora").string();
}

// Runs the program with the environment as it is, collecting its stderr.
ProgramRun run_teldora(const testing::TempEnv& env, const std::vector<std::string>& args = {}) {
  const std::string err_path = env.path("stderr.txt").string();
  ProgramRun r;
  r.exit_code = testing::run_program(blank_program(env), args, err_path);
  std::ifstream in(err_path);
  std::stringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

std::string write_script(const testing::TempEnv& env, const std::string& text) {
  const std::string path = env.path("script.txt").string();
  std::ofstream(path) << text;
  return path;
}

using testing::Png;
using testing::read_png;

TEST(Program, ScriptTapsTypesAndTakesAShot) {
  testing::TempEnv env;
  const std::string shot = env.path("shot.png").string();
  env.set("TELDORA_SCRIPT",
          write_script(env, "wait 50\ntap 100 100\ntype héllo\nkey Down\nkey Esc\nidle\n"
                            "shot " + shot + "\ndump\n"));
  const ProgramRun r = run_teldora(env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Png png;
  ASSERT_TRUE(read_png(shot, png));
  EXPECT_EQ(png.width, 240);
  EXPECT_EQ(png.height, 320);
  for (uint8_t v : png.rgb) ASSERT_EQ(v, 0) << "the background is black";
}

TEST(Program, ScreenSizeComesFromTheEnvironmentAndFollowsResize) {
  testing::TempEnv env;
  env.set("TELDORA_SCREEN", "320x240@96");
  const std::string first = env.path("first.png").string();
  const std::string second = env.path("second.png").string();
  env.set("TELDORA_SCRIPT", write_script(env, "shot " + first + "\nresize 200 100\nwait 100\n"
                                              "idle\nshot " + second + "\nquit\n"));
  const ProgramRun r = run_teldora(env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Png a, b;
  ASSERT_TRUE(read_png(first, a));
  ASSERT_TRUE(read_png(second, b));
  EXPECT_EQ(a.width, 320);
  EXPECT_EQ(a.height, 240);
  EXPECT_EQ(b.width, 200);
  EXPECT_EQ(b.height, 100);
}

TEST(Program, MalformedScriptStopsWithItsLine) {
  testing::TempEnv env;
  const std::string script = write_script(env, "wait 10\n# fine\ntap 1\nquit\n");
  env.set("TELDORA_SCRIPT", script);
  const ProgramRun r = run_teldora(env);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find(script + ":3: tap needs two coordinates X Y"), std::string::npos) << r.err;
}

TEST(Program, MissingScriptIsAnError) {
  testing::TempEnv env;
  env.set("TELDORA_SCRIPT", env.path("nothing-here.txt").string());
  const ProgramRun r = run_teldora(env);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

TEST(Program, WithoutADisplayItSaysHowToRunHeadless) {
  testing::TempEnv env;
  env.unset("DISPLAY");
  env.unset("WAYLAND_DISPLAY");
  env.unset("TELDORA_SCRIPT");
  env.unset("SDL_VIDEODRIVER");
  const ProgramRun r = run_teldora(env);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TELDORA_SCRIPT"), std::string::npos) << r.err;
}

// The running instance's socket, once the first start has made it (waited
// for generously); empty when it never came.
std::string instance_socket(const testing::TempEnv& env) {
  const std::string path = env.path("run/teldora/VeneerClass_Teldora").string();
  for (int i = 0; i < 400; ++i) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return path;
    usleep(50 * 1000);
  }
  return {};
}

using testing::connect_to;

size_t line_count(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(Program, ASecondStartEndsAtOnceAndTheFirstGoesOn) {
  testing::TempEnv env;
  const std::string shot = env.path("after.png").string();
  // The first instance runs until the second has come and gone.
  env.set("TELDORA_SCRIPT", write_script(env, "wait 1500\nshot " + shot + "\n"));
  const std::string program = blank_program(env);
  const pid_t first = testing::start_program(program, {});
  ASSERT_FALSE(instance_socket(env).empty());
  env.unset("TELDORA_SCRIPT");
  const ProgramRun second = run_teldora(env, {"recents"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(testing::wait_program(first), 0);
  Png png;
  EXPECT_TRUE(read_png(shot, png));
}

// A scripted start that finds Teldora running hands its command line over,
// as any start does, but must not pass for a run of its script.
TEST(Program, AScriptedSecondStartSaysItsScriptDidNotRun) {
  testing::TempEnv env;
  env.set("TELDORA_SCRIPT", write_script(env, "wait 5000\n"));
  const pid_t first = testing::start_program(blank_program(env), {});
  ASSERT_FALSE(instance_socket(env).empty());
  const std::string shot = env.path("second.png").string();
  const std::string second_script = env.path("second.txt").string();
  std::ofstream(second_script) << "shot " << shot << "\nquit\n";
  env.set("TELDORA_SCRIPT", second_script);
  const ProgramRun second = run_teldora(env, {"recents"});
  EXPECT_EQ(second.exit_code, 5) << second.err;
  EXPECT_EQ(line_count(second.err), 1u) << second.err;
  EXPECT_NE(second.err.find("did not run"), std::string::npos) << second.err;
  EXPECT_FALSE(std::filesystem::exists(shot)) << "the second start ran its script";
  EXPECT_EQ(testing::wait_program(first), 0);
}

// A program of the same user that connects to the instance's socket and
// then sends a byte every 3 s must not turn the next start into a second
// instance.
TEST(Program, ASlowClientOfTheInstanceMakesNoSecondInstance) {
  testing::TempEnv env;
  env.set("TELDORA_SCRIPT", write_script(env, "wait 5000\n"));
  const pid_t first = testing::start_program(blank_program(env), {});
  const std::string path = instance_socket(env);
  ASSERT_FALSE(path.empty());
  const int slow = connect_to(path);
  ASSERT_GE(slow, 0);
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const char message[] = "TLD1\0\0\0\0\x10\0\0\0";
    for (size_t i = 0; i < sizeof message - 1 && !stop; ++i) {
      if (send(slow, message + i, 1, MSG_NOSIGNAL) != 1) return;
      for (int t = 0; t < 30 && !stop; ++t) usleep(100 * 1000);
    }
  });
  const std::string shot = env.path("second.png").string();
  const std::string second_script = env.path("second.txt").string();
  std::ofstream(second_script) << "shot " << shot << "\nquit\n";
  env.set("TELDORA_SCRIPT", second_script);
  const ProgramRun second = run_teldora(env, {"recents"});
  stop = true;
  trickle.join();
  close(slow);
  EXPECT_EQ(second.exit_code, 5) << second.err;
  EXPECT_FALSE(std::filesystem::exists(shot)) << "the second start ran as a second instance";
  EXPECT_EQ(testing::wait_program(first), 0);
}

// Something listens on the instance's socket but never takes a command
// line (a hung instance): the start reports that and ends, rather than run
// beside it.
TEST(Program, AnInstanceThatDoesNotAnswerEndsTheStartWithAnError) {
  testing::TempEnv env;
  const std::string folder = env.path("run/teldora").string();
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  int hung = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/VeneerClass_Teldora", folder.c_str());
  ASSERT_EQ(bind(hung, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(hung, 8), 0);
  const std::string shot = env.path("shot.png").string();
  env.set("TELDORA_SCRIPT", write_script(env, "shot " + shot + "\nquit\n"));
  const ProgramRun r = run_teldora(env);
  close(hung);
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_NE(r.err.find("did not take the command line"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(shot)) << "it ran beside the running instance";
}

}  // namespace
}  // namespace teldora
