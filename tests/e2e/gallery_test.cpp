// teldora-gallery under the script driver: its buttons show and hide their
// parts through the transitions, by pen and by bound key.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_env.h"

namespace teldora {
namespace {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// The accent-coloured pixels inside a box of a PNG shot.
int accent_pixels(const std::string& path, const Box& b) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
  int n = 0;
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * image.width + x) * 3];
      // Teldora teal (8, 124, 136) as RGB565 widened back to 8 bits.
      if (p[0] == 8 && p[1] == 125 && p[2] == 140) ++n;
    }
  return n;
}

TEST(Gallery, ButtonsShowAndHideTheirPartsThroughTransitions) {
  testing::TempEnv env;
  const std::string a = env.path("a.png").string(), b = env.path("b.png").string(),
                    c = env.path("c.png").string();
  std::ofstream(env.path("script.txt"))
      << "idle\ndump\nshot " << a << "\n"
      << "tap 30 250\nkey 7\nwait 50\nidle\nshot " << b << "\n"
      << "key 1\nidle\nshot " << c << "\nquit\n";
  env.set("TELDORA_SCRIPT", env.path("script.txt").string());
  const std::string out = env.path("out.txt").string();
  const std::string command = std::string(TELDORA_BIN_DIR) + "/teldora-gallery > " + out;
  ASSERT_EQ(std::system(command.c_str()), 0);

  // Where the parts are, from the element dump.
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  auto box_of = [&](const std::string& id) {
    std::smatch m;
    const std::string dump = text.str();
    const std::regex line("\\{" + id + "\\} position=(-?\\d+) (-?\\d+) size=(\\d+) (\\d+)");
    Box box;
    if (std::regex_search(dump, m, line))
      box = Box{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    return box;
  };
  const Box scale = box_of("anim_scale"), flip = box_of("anim_flip");
  ASSERT_GT(scale.w, 0) << text.str();
  ASSERT_GT(flip.w, 0);
  // Shown at first; hidden after the tap (scale) and the key 7 (flip), once
  // their transitions have run; the key 1 brings scale back.
  EXPECT_GT(accent_pixels(a, scale), scale.w * scale.h / 2);
  EXPECT_GT(accent_pixels(a, flip), flip.w * flip.h / 2);
  EXPECT_EQ(accent_pixels(b, scale), 0);
  EXPECT_EQ(accent_pixels(b, flip), 0);
  EXPECT_EQ(accent_pixels(c, scale), accent_pixels(a, scale));
  EXPECT_EQ(accent_pixels(c, flip), 0);
}

}  // namespace
}  // namespace teldora
