// The gallery's widgets sheet under the script driver: a fling over the
// 10,000-row list comes to rest elsewhere, the menu opens over the dimmed
// screen and closes, and text typed into the label edit box shows.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_env.h"

namespace teldora {
namespace {

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool read(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    width = int(image.width);
    height = int(image.height);
    rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  }
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
  // Pixels of exactly this colour inside the box.
  int count(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (at(x, y)[0] == r && at(x, y)[1] == g && at(x, y)[2] == b) ++n;
    return n;
  }
  bool same(const Shot& o, int x0, int y0, int x1, int y1) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c)
          if (at(x, y)[c] != o.at(x, y)[c]) return false;
    return true;
  }
};

TEST(Widgets, FlingMenuAndTyping) {
  testing::TempEnv env;
  auto shot_path = [&](int i) { return env.path("w" + std::to_string(i) + ".png").string(); };
  std::ofstream(env.path("script.txt"))
      << "idle\nshot " << shot_path(0) << "\n"
      // A quick upward stroke over the list.
      << "down 120 290\nwait 10\nmove 120 250\nwait 10\nmove 120 210\nwait 10\n"
      << "move 120 170\nwait 10\nup 120 130\nidle\nshot " << shot_path(1) << "\n"
      << "tap 40 100\nidle\nshot " << shot_path(2) << "\n"
      << "key Backspace\nidle\nshot " << shot_path(3) << "\n"
      << "tap 60 73\ntype Hello\nidle\nshot " << shot_path(4) << "\nquit\n";
  env.set("TELDORA_SCRIPT", env.path("script.txt").string());
  const std::string command = std::string(TELDORA_BIN_DIR) + "/teldora-gallery " +
                              TELDORA_BIN_DIR + "/gallery/gallery.skin Widgets";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Shot s[5];
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(s[i].read(shot_path(i))) << i;

  // The list (9..231, 117..311) shows other rows once the fling has ended.
  EXPECT_FALSE(s[0].same(s[1], 9, 117, 231, 311));
  // The menu lies over the screen, which is dimmed around it (the bottom
  // left corner of the list), and the screen is back at full brightness
  // once Backspace has closed it.
  EXPECT_FALSE(s[1].same(s[2], 9, 300, 30, 311));
  EXPECT_LT(s[2].at(12, 305)[0], s[1].at(12, 305)[0]);
  EXPECT_TRUE(s[1].same(s[3], 0, 117, 240, 320));
  // Typed text: dark text (24, 28, 32 in 565 widened) in the edit box,
  // where the placeholder showed grey before.
  const int before = s[3].count(12, 64, 208, 82, 24, 28, 33);
  const int after = s[4].count(12, 64, 208, 82, 24, 28, 33);
  EXPECT_EQ(before, 0);
  EXPECT_GT(after, 20);
}

}  // namespace
}  // namespace teldora
