#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/font_rasterizer.h"
#include "tests/support/temp_env.h"

// fontconfig's answers kept for the next start: a second rasterizer in the
// same home opens its faces without starting fontconfig, and anything the
// answers depend on, changed, makes it ask fontconfig again and keep anew.
// Each case has a private fontconfig configuration (the system's, plus a
// folder of its own configuration and one of its own fonts) that it can
// change.

namespace teldora {
namespace {

namespace stdfs = std::filesystem;

const FaceRequest kRegular{u"Tahoma", 14, false, false};
const FaceRequest kBold{u"Tahoma", 14, true, false};
const FaceRequest kPrivate{u"Teldora Private", 14, false, false};
constexpr const char* kPrivateSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string text_of(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const stdfs::path& path, const std::string& bytes) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<uint8_t> mask_of(const GlyphImage& g) {
  std::vector<uint8_t> mask;
  for (int32_t y = 0; y < g.height; ++y)
    for (int32_t x = 0; x < g.width; ++x) mask.push_back(g.coverage ? g.coverage[y * g.pitch + x] : 0);
  return mask;
}

// What a font shows of its face: family, metrics and a few glyphs.
struct Look {
  std::u16string family;
  FontMetrics metrics;
  std::vector<std::vector<uint8_t>> glyphs;
  std::vector<int32_t> advances;

  bool operator==(const Look& other) const {
    return family == other.family && metrics.ascent == other.metrics.ascent &&
           metrics.descent == other.metrics.descent && metrics.height == other.metrics.height &&
           metrics.internal_leading == other.metrics.internal_leading &&
           metrics.underline_position == other.metrics.underline_position &&
           metrics.underline_thickness == other.metrics.underline_thickness && glyphs == other.glyphs &&
           advances == other.advances;
  }
};

Look look_of(RasterFont& font) {
  Look look{font.family(), font.metrics(), {}, {}};
  for (char32_t code : {U'A', U'g', U'\u00e9', U'W'}) {
    look.glyphs.push_back(mask_of(font.glyph(code)));
    look.advances.push_back(font.glyph(code).advance);
  }
  return look;
}

class KeptFontMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = m_env.root().string();
    put(conf(), "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                "<fontconfig>\n"
                "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                "  <include ignore_missing=\"yes\">" + root + "/fc/conf.d</include>\n"
                "  <include ignore_missing=\"yes\">" + root + "/fc/extra.conf</include>\n"
                "  <include ignore_missing=\"yes\">relative.conf</include>\n"
                "  <dir>" + root + "/fonts</dir>\n"
                // A face of its own, under a family no other face has.
                "  <match target=\"scan\">\n"
                "    <test name=\"file\"><string>" + root + "/fonts/private.ttf</string></test>\n"
                "    <edit name=\"family\" mode=\"assign\"><string>Teldora Private</string></edit>\n"
                "  </match>\n"
                "</fontconfig>\n");
    stdfs::create_directories(m_env.path("fc/conf.d"));
    stdfs::create_directories(m_env.path("fonts"));
    std::error_code ignored;
    stdfs::copy_file(kPrivateSource, m_env.path("fonts/private.ttf"), ignored);
    m_env.set("FONTCONFIG_FILE", conf().string());
    // Where a relative name is looked for first.
    stdfs::create_directories(m_env.path("fc/path"));
    m_env.set("FONTCONFIG_PATH", m_env.path("fc/path").string());
    m_env.unset("FC_LANG");
    m_env.set("LANG", "C.UTF-8");
    settle();
  }

  stdfs::path conf() const { return m_env.path("fc/fonts.conf"); }
  stdfs::path kept() const { return m_env.path("cache/teldora/font-matches"); }

  // A change made while fontconfig reads its configuration is not kept:
  // the next rasterizer comes a little later than the last change.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

  static std::unique_ptr<FontRasterizer> rasterizer() {
    auto made = make_freetype_rasterizer();
    EXPECT_TRUE(made) << "FreeType cannot start";
    return made;
  }

  // A start: the skin's faces and the default font; their looks.
  static std::vector<Look> start(FontRasterizer& r) {
    std::vector<Look> looks;
    for (const FaceRequest& request : {kRegular, kBold}) {
      std::unique_ptr<RasterFont> font = r.open(request);
      EXPECT_TRUE(font);
      if (font) looks.push_back(look_of(*font));
    }
    EXPECT_TRUE(r.default_font());
    if (r.default_font()) looks.push_back(look_of(*r.default_font()));
    return looks;
  }

  testing::TempEnv m_env;
};

TEST_F(KeptFontMatch, TheNextStartOpensItsFacesWithoutFontconfig) {
  const uint32_t before = font_matcher_starts();
  auto first = rasterizer();
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->answers_from_kept_matches({kRegular, kBold}));
  const std::vector<Look> matched = start(*first);
  EXPECT_EQ(font_matcher_starts(), before + 1);
  ASSERT_TRUE(stdfs::exists(kept()));
  struct stat st {};
  ASSERT_EQ(::stat(kept().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(first->take_keeping_problem(), u"");

  auto second = rasterizer();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->answers_from_kept_matches({kRegular, kBold}));
  EXPECT_FALSE(second->answers_from_kept_matches({kRegular, FaceRequest{u"DejaVu Serif", 14, false, false}}));
  EXPECT_EQ(start(*second), matched);
  // Another size of a kept face is the same face.
  std::unique_ptr<RasterFont> big = second->open(FaceRequest{u"Tahoma", 30, true, false});
  ASSERT_TRUE(big);
  EXPECT_EQ(font_matcher_starts(), before + 1);
  EXPECT_EQ(look_of(*big), look_of(*first->open(FaceRequest{u"Tahoma", 30, true, false})));
  EXPECT_EQ(matched[0].family, u"DejaVu Sans");

  // A face no start asked for before goes to fontconfig, and is kept too,
  // beside the others.
  const Look serif = look_of(*second->open(FaceRequest{u"DejaVu Serif", 14, false, false}));
  EXPECT_EQ(serif.family, u"DejaVu Serif");
  EXPECT_EQ(font_matcher_starts(), before + 2);
  auto third = rasterizer();
  EXPECT_TRUE(third->answers_from_kept_matches({kRegular, kBold, FaceRequest{u"DejaVu Serif", 9, false, false}}));
  EXPECT_EQ(look_of(*third->open(FaceRequest{u"DejaVu Serif", 14, false, false})), serif);
  EXPECT_EQ(font_matcher_starts(), before + 2);
}

TEST_F(KeptFontMatch, AFallbackGlyphStartsFontconfigThen) {
  auto first = rasterizer();
  ASSERT_TRUE(first);
  std::unique_ptr<RasterFont> matched = first->open(kRegular);
  ASSERT_TRUE(matched);
  // U+0378 is assigned to nothing: the missing-glyph box. U+738B (Han) is
  // in no DejaVu face: it comes from a fallback face, when there is one.
  const std::vector<uint8_t> box = mask_of(matched->glyph(U'\u0378'));
  const std::vector<uint8_t> han = mask_of(matched->glyph(U'\u738b'));
  if (han == box) GTEST_SKIP() << "no installed face has U+738B";

  const uint32_t before = font_matcher_starts();
  auto second = rasterizer();
  std::unique_ptr<RasterFont> kept = second->open(kRegular);
  ASSERT_TRUE(kept);
  EXPECT_EQ(mask_of(kept->glyph(U'A')), mask_of(matched->glyph(U'A')));
  EXPECT_EQ(font_matcher_starts(), before);
  EXPECT_EQ(mask_of(kept->glyph(U'\u738b')), han);
  EXPECT_EQ(font_matcher_starts(), before + 1);
  EXPECT_EQ(mask_of(kept->glyph(U'\u0378')), box);
}

// Each change to what fontconfig's answer depends on makes the kept file a
// miss: the next start asks fontconfig and writes the file anew, and the
// start after it is a hit again.
TEST_F(KeptFontMatch, AnyChangeIsAMissAndTheFileIsWrittenAnew) {
  struct Case {
    const char* name;
    std::function<void(testing::TempEnv&)> change;
  };
  const auto touch = [](const stdfs::path& path) {
    const auto now = stdfs::file_time_type::clock::now();
    stdfs::last_write_time(path, now);
  };
  const auto damage = [](const stdfs::path& path, const std::function<void(std::string&)>& edit) {
    std::string bytes = text_of(path);
    edit(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  const std::vector<Case> cases = {
      {"a configuration file touched", [&](testing::TempEnv& e) { touch(e.path("fc/fonts.conf")); }},
      {"a file added to a configuration folder",
       [](testing::TempEnv& e) { put(e.path("fc/conf.d/99-empty.conf"), "<fontconfig/>\n"); }},
      {"an included file that was missing made",
       [](testing::TempEnv& e) { put(e.path("fc/extra.conf"), "<fontconfig/>\n"); }},
      {"an included file named relatively made",
       [](testing::TempEnv& e) { put(e.path("fc/path/relative.conf"), "<fontconfig/>\n"); }},
      {"the user's fonts.conf made",
       [](testing::TempEnv& e) { put(e.path("config/fontconfig/fonts.conf"), "<fontconfig/>\n"); }},
      {"the user's ~/.fonts.conf made",
       [](testing::TempEnv& e) { put(e.path("home/.fonts.conf"), "<fontconfig/>\n"); }},
      {"a font folder's time changed", [&](testing::TempEnv& e) { touch(e.path("fonts")); }},
      {"a user's font folder made", [](testing::TempEnv& e) { stdfs::create_directories(e.path("data/fonts")); }},
      {"the locale changed", [](testing::TempEnv& e) { e.set("LANG", "de_DE.UTF-8"); }},
      {"a fontconfig variable set", [](testing::TempEnv& e) { e.set("FC_LANG", "ru"); }},
      {"the desktop changed", [](testing::TempEnv& e) { e.set("XDG_CURRENT_DESKTOP", "Other"); }},
      {"the file cut short",
       [&](testing::TempEnv& e) {
         damage(e.path("cache/teldora/font-matches"), [](std::string& b) { b.resize(b.size() / 2); });
       }},
      {"a byte of the file changed",
       [&](testing::TempEnv& e) {
         damage(e.path("cache/teldora/font-matches"), [](std::string& b) { b[b.size() / 2] ^= 0x20; });
       }},
      {"the file of another format",
       [&](testing::TempEnv& e) {
         damage(e.path("cache/teldora/font-matches"), [](std::string& b) { b.replace(b.find(" 1\n"), 3, " 2\n"); });
       }},
      {"the file empty",
       [&](testing::TempEnv& e) { damage(e.path("cache/teldora/font-matches"), [](std::string& b) { b.clear(); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(m_env.path("cache/teldora"));
    const std::vector<Look> matched = start(*rasterizer());
    ASSERT_FALSE(text_of(kept()).empty());
    ASSERT_TRUE(rasterizer()->answers_from_kept_matches({kRegular, kBold}));

    c.change(m_env);
    settle();
    const std::string changed_file = text_of(kept());
    const uint32_t before = font_matcher_starts();
    auto changed = rasterizer();
    EXPECT_FALSE(changed->answers_from_kept_matches({kRegular, kBold}));
    EXPECT_EQ(start(*changed), matched);
    EXPECT_EQ(font_matcher_starts(), before + 1);
    // Written anew: what it saw differs, or it was damaged.
    EXPECT_TRUE(text_of(kept()) != changed_file);

    auto next = rasterizer();
    EXPECT_TRUE(next->answers_from_kept_matches({kRegular, kBold}));
    EXPECT_EQ(start(*next), matched);
    EXPECT_EQ(font_matcher_starts(), before + 1);

    // Back as it was for the next case.
    for (const char* made : {"fc/conf.d/99-empty.conf", "fc/extra.conf", "fc/path/relative.conf",
                             "config/fontconfig", "home/.fonts.conf", "data/fonts"})
      stdfs::remove_all(m_env.path(made));
    m_env.set("LANG", "C.UTF-8");
    m_env.unset("FC_LANG");
    m_env.unset("XDG_CURRENT_DESKTOP");
    settle();
  }
}

TEST_F(KeptFontMatch, TheChosenFontFileIsCheckedToo) {
  if (!stdfs::exists(m_env.path("fonts/private.ttf"))) GTEST_SKIP() << kPrivateSource << " is not installed";
  {
    auto first = rasterizer();
    std::unique_ptr<RasterFont> font = first->open(kPrivate);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->family(), u"Teldora Private");
    ASSERT_TRUE(first->default_font());
  }
  ASSERT_TRUE(rasterizer()->answers_from_kept_matches({kPrivate}));

  // Changed in place: its folder stays as it was, the file does not.
  std::ofstream(m_env.path("fonts/private.ttf"), std::ios::binary | std::ios::app) << '\0';
  settle();
  {
    auto changed = rasterizer();
    EXPECT_FALSE(changed->answers_from_kept_matches({kPrivate}));
    ASSERT_TRUE(changed->open(kPrivate));
    ASSERT_TRUE(changed->default_font());
  }
  settle();

  // Gone after the kept matches were checked: fontconfig is asked, and
  // answers with another face rather than none.
  auto checked = rasterizer();
  ASSERT_TRUE(checked->answers_from_kept_matches({kPrivate}));
  stdfs::remove(m_env.path("fonts/private.ttf"));
  const uint32_t before = font_matcher_starts();
  std::unique_ptr<RasterFont> other = checked->open(kPrivate);
  ASSERT_TRUE(other);
  EXPECT_NE(other->family(), u"Teldora Private");
  EXPECT_EQ(font_matcher_starts(), before + 1);
}

TEST_F(KeptFontMatch, ChangesWhileFontconfigReadsAreNotKept) {
  // The configuration changed just before fontconfig read it: what it read
  // may be older than the times seen afterwards, so nothing is kept.
  put(m_env.path("fc/conf.d/99-empty.conf"), "<fontconfig/>\n");
  ASSERT_TRUE(rasterizer()->open(kRegular));
  EXPECT_FALSE(stdfs::exists(kept()));
  settle();
  ASSERT_TRUE(rasterizer()->open(kRegular));
  EXPECT_TRUE(stdfs::exists(kept()));
}

TEST_F(KeptFontMatch, AFolderThatCannotBeWrittenIsNoError) {
  // A file where the cache folder should be: nothing can be made below it.
  put(m_env.path("blocked"), "a file\n");
  m_env.set("XDG_CACHE_HOME", m_env.path("blocked/cache").string());
  const uint32_t before = font_matcher_starts();
  auto first = rasterizer();
  const std::vector<Look> matched = start(*first);
  ASSERT_EQ(matched.size(), 3u);
  const std::u16string problem = first->take_keeping_problem();
  EXPECT_NE(problem.find(u"blocked/cache"), std::u16string::npos) << std::string(problem.begin(), problem.end());
  EXPECT_EQ(first->take_keeping_problem(), u"");  // told once
  first->open(FaceRequest{u"DejaVu Serif", 14, false, false});
  EXPECT_EQ(first->take_keeping_problem(), u"");

  auto second = rasterizer();
  EXPECT_FALSE(second->answers_from_kept_matches({kRegular}));
  EXPECT_EQ(start(*second), matched);
  EXPECT_EQ(font_matcher_starts(), before + 2);
}

}  // namespace
}  // namespace teldora
