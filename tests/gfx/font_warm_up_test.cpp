#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "gfx/font_engine.h"
#include "gfx/font_rep.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_env.h"

// The start-up's font warm-up on the real rasterizer, in a private home:
// a thread only when fontconfig has to be asked.

namespace teldora {
namespace {

const std::vector<FaceRequest> kFaces = {{u"Tahoma", 14, false, false}, {u"Tahoma", 14, true, false}};

class FontWarmUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log stays where the test program writes it.
    if (const char* tmp = ::getenv("TMPDIR")) m_tmp = tmp;
    m_env = std::make_unique<testing::TempEnv>();
    if (!m_tmp.empty()) m_env->set("TMPDIR", m_tmp);
  }
  void TearDown() override {
    set_font_rasterizer(make_headless_rasterizer());
    m_env.reset();
  }
  static bool use_freetype() {
    auto rasterizer = make_freetype_rasterizer();
    if (!rasterizer) return false;
    set_font_rasterizer(std::move(rasterizer));
    return true;
  }

  std::string m_tmp;
  std::unique_ptr<testing::TempEnv> m_env;
};

TEST_F(FontWarmUpTest, NoThreadStartsWhenKeptMatchesAnswer) {
  if (!use_freetype()) GTEST_SKIP() << "FreeType cannot start";
  {
    FontWarmUp first(kFaces);
    EXPECT_TRUE(first.threaded());
  }
  const uint32_t starts = font_matcher_starts();
  ASSERT_TRUE(use_freetype());
  {
    FontWarmUp second(kFaces);
    EXPECT_FALSE(second.threaded());
  }
  // The skin's fonts made afterwards come from the kept matches too.
  FontDescription description;
  description.face = u"Tahoma";
  description.size = 10;
  description.bold = true;
  FontRef font = make_font(description);
  ASSERT_TRUE(font->has_font());
  EXPECT_EQ(font->raster()->family(), u"DejaVu Sans");
  EXPECT_EQ(font_matcher_starts(), starts);

  // A face not kept: fontconfig again, on a thread.
  ASSERT_TRUE(use_freetype());
  FontWarmUp other({{u"DejaVu Serif", 14, false, false}});
  EXPECT_TRUE(other.threaded());
}

TEST_F(FontWarmUpTest, MatchesThatCannotBeKeptAreLoggedOnce) {
  std::ofstream(m_env->path("blocked")) << "a file, not a folder\n";
  m_env->set("XDG_CACHE_HOME", m_env->path("blocked/cache").string());
  if (!use_freetype()) GTEST_SKIP() << "FreeType cannot start";
  test::LogCapture capture;
  { FontWarmUp warm_up(kFaces); }
  const std::u16string text = capture.text();
  const std::u16string line = u"Font matches not kept for the next start: ";
  const size_t at = text.find(line);
  ASSERT_NE(at, std::u16string::npos) << std::string(text.begin(), text.end());
  EXPECT_EQ(text.find(line, at + 1), std::u16string::npos);
  EXPECT_NE(text.find(u"blocked/cache", at), std::u16string::npos);
}

}  // namespace
}  // namespace teldora
