// The main screens in a real SDL window on a private X server, driven the
// way a person drives them: pointer clicks and key presses injected by
// xdotool. Each step's picture is the one the headless script driver draws
// for the same steps (same skin, screen and contacts), so the window must
// show, pixel for pixel in RGB565, what the tested headless path shows.
//
// Steps: the main form after start-up; the keypad opened by its button;
// 5 and 6 clicked on the keypad, 4 and 6 typed (John Smith is left); the
// favourites tab clicked; F1 (the menu); Escape (back); the window closed.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_shot.h"
#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora {
bool send_delete_window(unsigned long id);

namespace {

namespace fsys = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWidth = 480;
constexpr int kHeight = 800;

std::string slurp(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output of a shell command (its first line is enough here).
std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  std::string centre() const { return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2); }
};

// The rectangles of the ids in a dump of the top screen ("{id} position=X
// Y size=W H"), the first of each id.
std::map<std::string, Rect> rectangles(const std::string& dump) {
  std::map<std::string, Rect> out;
  static const std::regex line(R"(\{([A-Za-z0-9_]+)\} position=(-?\d+) (-?\d+) size=(\d+) (\d+))");
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), line); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.emplace(m[1], Rect{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
  }
  return out;
}

// How many pixels differ once both pictures are brought to RGB565 (the
// window's read-back refills the low bits its own way).
long differing_pixels(const testing::Png& a, const testing::Png& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long differ = 0;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    const bool same = (a.rgb[i] >> 3) == (b.rgb[i] >> 3) && (a.rgb[i + 1] >> 2) == (b.rgb[i + 1] >> 2) &&
                      (a.rgb[i + 2] >> 3) == (b.rgb[i + 2] >> 3);
    differ += !same;
  }
  return differ;
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display (Xvfb is not installed)";
    for (const char* tool : {"xdotool", "import"}) {
      if (system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << tool << " is not installed";
    }
    // The diagnostic log stays off: with it on, the window shows the frame
    // time in its corner.
    const fsys::path folder = env.path("data/teldora/contacts");
    fsys::create_directories(folder);
    const char* names[][2] = {{"John", "Smith"}, {"Anna", "Klein"}, {"Kim", "Ash"}, {"Lara", "Jones"},
                              {"Joe", "Nash"}};
    int i = 0;
    for (const auto& [first, last] : names) {
      std::ofstream(folder / ("c" + std::to_string(++i) + ".vcf"))
          << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c" << i << "\r\nN:" << last << ";" << first << ";;;\r\nFN:"
          << first << " " << last << "\r\nEND:VCARD\r\n";
    }
    env.set("LANG", "C");
    env.unset("LC_ALL");
    env.unset("LC_MESSAGES");
    env.set("TELDORA_SCREEN", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "@96");
    env.set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  }

  // Runs the headless script driver to its end; its standard output.
  std::string headless(const std::string& script) {
    env.unset("TELDORA_VIDEO");
    testing::use_script(env, script);
    const std::string out = env.path("stdout.txt").string();
    const int code = testing::run_program_io(program(), {}, out, env.path("stderr.txt").string());
    EXPECT_EQ(code, 0) << slurp(env.path("stderr.txt"));
    return slurp(out);
  }

  static std::string program() { return (fsys::path(TELDORA_BIN_DIR) / "teldora").string(); }

  // Waits until the window shows the picture (up to 10 s: transitions and
  // a busy machine take their time); the last difference otherwise.
  long await_picture(const std::string& window, const std::string& expected_png) {
    testing::Png expected;
    if (!testing::read_png(env.path(expected_png).string(), expected)) return -2;
    const std::string shown = env.path("window.png").string();
    long differ = -1;
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
      std::this_thread::sleep_for(150ms);
      if (system(("import -window " + window + " png:" + shown + " 2>/dev/null").c_str()) != 0) continue;
      testing::Png got;
      if (!testing::read_png(shown, got)) continue;
      differ = differing_pixels(got, expected);
      if (differ == 0) return 0;
    }
    // TELDORA_TEST_KEEP names a folder for the pictures of a step that
    // never matched: what the window showed, and what was expected.
    if (const char* keep = getenv("TELDORA_TEST_KEEP")) {
      std::error_code ignored;
      fsys::copy_file(shown, fsys::path(keep) / ("shown-" + expected_png), fsys::copy_options::overwrite_existing,
                      ignored);
      fsys::copy_file(env.path(expected_png), fsys::path(keep) / ("expected-" + expected_png),
                      fsys::copy_options::overwrite_existing, ignored);
    }
    return differ;
  }

  testing::TempEnv env;
};

TEST_F(RealWindowTest, KeypadFilterTabsAndMenuThroughInjectedInput) {
  // Where things are: the main form, then with the keypad open.
  const std::map<std::string, Rect> main = rectangles(headless("idle\ndump\nkey 5\nidle\ndump\nquit\n"));
  const std::string dumps = slurp(env.path("stdout.txt"));
  const std::map<std::string, Rect> keypad = rectangles(dumps.substr(dumps.rfind("{KeyboardContainer}")));
  for (const char* id : {"open_keyboard", "button_favorits"}) ASSERT_TRUE(main.count(id)) << id;
  for (const char* id : {"button5", "button6"}) ASSERT_TRUE(keypad.count(id)) << id;

  // The same steps headless, with a picture after each.
  const std::string steps[][2] = {
      {"", ""},
      {"tap " + main.at("open_keyboard").centre(), "mousemove --window $W " + main.at("open_keyboard").centre() + " click 1"},
      {"tap " + keypad.at("button5").centre(), "mousemove --window $W " + keypad.at("button5").centre() + " click 1"},
      {"tap " + keypad.at("button6").centre(), "mousemove --window $W " + keypad.at("button6").centre() + " click 1"},
      {"key 4\nidle\nkey 6", "key --window $W --delay 100 4 6"},
      {"tap " + main.at("button_favorits").centre(), "mousemove --window $W " + main.at("button_favorits").centre() + " click 1"},
      {"key SOFT_LEFT", "key --window $W F1"},
      {"key Esc", "key --window $W Escape"},
  };
  std::string script = "idle\n";
  for (size_t k = 0; k < std::size(steps); ++k) {
    if (!steps[k][0].empty()) script += steps[k][0] + "\nidle\n";
    script += "shot step" + std::to_string(k) + ".png\n";
    if (k == 4) script += "texts\n";
  }
  script += "quit\n";
  const std::string texts = headless(script);
  // The steps reach what they are meant to: John Smith alone after 5646.
  EXPECT_NE(texts.find("Smith [h:John]"), std::string::npos) << texts;
  EXPECT_EQ(texts.find("Klein"), std::string::npos) << texts;

  // The real window.
  env.unset("TELDORA_SCRIPT");
  env.set("TELDORA_VIDEO", "sdl");
  const pid_t teldora = testing::start_program(program(), {}, env.path("stderr.txt").string());
  ASSERT_GT(teldora, 0);
  struct Reaper {
    pid_t pid;
    bool done = false;
    ~Reaper() {
      if (done) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{teldora};

  const std::string window = shell("xdotool search --sync --name '^Teldora$' | head -n 1");
  ASSERT_FALSE(window.empty());
  const std::string w = window.substr(0, window.find('\n'));
  ASSERT_EQ(system(("xdotool windowfocus --sync " + w + " >/dev/null 2>&1").c_str()), 0);
  for (size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE("step " + std::to_string(k) + ": " + steps[k][1]);
    if (!steps[k][1].empty()) {
      std::string command = steps[k][1];
      command.replace(command.find("$W"), 2, w);
      ASSERT_EQ(system(("xdotool " + command + " >/dev/null 2>&1").c_str()), 0);
    }
    ASSERT_EQ(await_picture(w, "step" + std::to_string(k) + ".png"), 0);
  }

  // Closing the window ends the program, as Exit would.
  ASSERT_TRUE(send_delete_window(std::stoul(w)));
  int status = -1;
  for (int tries = 0; tries < 100 && waitpid(teldora, &status, WNOHANG) == 0; ++tries) std::this_thread::sleep_for(100ms);
  reaper.done = WIFEXITED(status);
  ASSERT_TRUE(WIFEXITED(status)) << slurp(env.path("stderr.txt"));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace teldora
