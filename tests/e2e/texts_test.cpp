// The script driver's texts command in a running program: the gallery's
// widgets sheet with its list rows, the menu listed after the dimmed screen
// it covers, and typed text in place of the edit box's placeholder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_env.h"

namespace teldora {
namespace {

// The listings of one run: each starts at the sheet's title.
std::vector<std::string> listings(const std::string& output) {
  std::vector<std::string> parts;
  const std::string start = "title\t";
  for (size_t at = output.find(start); at != std::string::npos;) {
    const size_t next = output.find("\n" + start, at);
    parts.push_back(output.substr(at, next == std::string::npos ? next : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return parts;
}

TEST(ScriptTexts, ListsTheSheetItsMenuAndTypedText) {
  testing::TempEnv env;
  std::ofstream(env.path("script.txt")) << "idle\ntexts\n"
                                        << "tap 40 100\nidle\ntexts\n"
                                        << "key Backspace\nidle\ntap 60 73\ntype Hello\nidle\n"
                                        << "texts\nquit\n";
  env.set("TELDORA_SCRIPT", env.path("script.txt").string());
  const std::string out = env.path("out.txt").string();
  const std::string command = std::string(TELDORA_BIN_DIR) + "/teldora-gallery " +
                              TELDORA_BIN_DIR + "/gallery/gallery.skin Widgets > " + out;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  const std::vector<std::string> l = listings(text.str());
  ASSERT_EQ(l.size(), 3u) << text.str();

  // The sheet: title, placeholder, menu button, then the rows in view.
  EXPECT_EQ(l[0].rfind("title\t8 0 224 20\tTeldora widgets\n"
                       "#text\t12 64 196 18\tType here\n"
                       "#text\t8 88 64 24\tMenu\n"
                       "#text\t17 117 214 24\tRow 1\n"
                       "#text\t17 141 214 24\tRow 2\n",
                       0),
            0u)
      << l[0];
  EXPECT_EQ(l[0].find("Check mark"), std::string::npos);
  // The menu comes after everything of the sheet below it.
  EXPECT_NE(l[1].find("\tRow 9\ncaption\t40 94 168 20\tMenu\n"
                      "#text\t44 116 140 22\tSub-menu\xE2\x80\xA6\n"
                      "#text\t44 138 140 22\tCheck mark\n"),
            std::string::npos)
      << l[1];
  // Typed text in the edit box; the placeholder is hidden, the menu gone.
  EXPECT_NE(l[2].find("#edit\t12 64 196 18\tHello\n"), std::string::npos) << l[2];
  EXPECT_EQ(l[2].find("Type here"), std::string::npos);
  EXPECT_EQ(l[2].find("Check mark"), std::string::npos);
}

}  // namespace
}  // namespace teldora
