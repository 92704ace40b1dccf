/*
 * Checks how fonts are described, created and measured, without depending on the fonts installed
 * on the machine. A description is parsed or filled in by hand, make_font turns it into a font,
 * and a recording rasterizer notes the requested face before a headless box font is asked for it.
 * The tests compare those requests and the captured log with what they expect, and use the box
 * font's fixed advances to check text extents by exact numbers. The rasterizer is shared by the
 * whole program, so the fixture installs a new one before its tests run. Parsing and line breaking
 * are checked without a font.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/font_engine.h"
#include "gfx/font_rep.h"
#include "gfx/font_description.h"
#include "gfx/text_drawing.h"
#include "tests/support/log_capture.h"

namespace teldora {
namespace {

// The headless box font behind a recorder of the requests; a face named
// "Missing" cannot be made.
class RecordingRasterizer final : public FontRasterizer {
 public:
  std::unique_ptr<RasterFont> open(const FaceRequest& request) override {
    // Noted before the refusal below, so a face that cannot be made is in the list too.
    requests.push_back(request);
    if (request.family == u"Missing") return nullptr;
    return m_boxes->open(request);
  }
  RasterFont* default_font() override { return m_boxes->default_font(); }

  // Static because set_font_rasterizer takes ownership of the recorder and the tests keep no
  // pointer to it. The list outlives each recorder, so SetUp has to clear it or a count of
  // requests would include those of earlier tests.
  static inline std::vector<FaceRequest> requests;

 private:
  std::unique_ptr<FontRasterizer> m_boxes = make_headless_rasterizer();
};

class FontTest : public testing::Test {
 protected:
  void SetUp() override {
    set_font_rasterizer(std::make_unique<RecordingRasterizer>());
    RecordingRasterizer::requests.clear();
  }
  FontRef font(int size, int scale = 1) {
    FontDescription font_description;
    font_description.size = size;
    font_description.scale = scale;
    return make_font(font_description);
  }
};

// The values up to 19 do not follow one formula: 4 * 4 / 3 gives 5 but the table has 6, while 16 *
// 4 / 3 gives the listed 21. The larger sizes checked here match size * 4 / 3 rounded down, so 20
// gives 26 and 31 gives 41.
TEST_F(FontTest, PixelSizeTableAndLogicalHeights) {
  const int32_t table[20] = {0, 1, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20, 21, 23, 24, 25};
  for (int p = 0; p < 20; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(FontRep::pixel_size(p), table[p]);
  }
  EXPECT_EQ(FontRep::pixel_size(20), 26);
  EXPECT_EQ(FontRep::pixel_size(31), 41);
  struct Case {
    int size, scale, logical;
  } cases[] = {{9, 1, -12}, {16, 1, -21}, {12, 2, -32}, {30, 1, -40}, {12, 4, -64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " x " << c.scale);
    FontRef f = font(c.size, c.scale);
    EXPECT_EQ(f->logical_height(), c.logical);
    // The logical height is negative and the request carries the same height as a positive number:
    // size 12 at scale 2 gives -32 and asks for 32. Creating a font sends its request at once, so
    // back() belongs to this case.
    EXPECT_EQ(RecordingRasterizer::requests.back().pixel_height, -c.logical);
    EXPECT_EQ(f->height(), -c.logical);  // the box font's cell is its em
  }
}

TEST(ParseFontDescription, ReadsNumbersThenTheFace) {
  struct Case {
    std::u16string text;
    bool ok;
    FontDescription want;
  } cases[] = {
      {u"10 1 0 0 Tahoma Bold", true, {10, 1, true, false, false, u"Tahoma Bold"}},
      {u"14", false, {14, 1, false, false, false, u"Tahoma"}},
      {u"  +9\t0 1 -1   Deja Vu  ", true, {9, 1, false, true, true, u"Deja Vu  "}},
      {u"11 0 0 0", true, {11, 1, false, false, false, u""}},
      {u"12px 1 0 0 Arial", false, {12, 1, false, false, false, u"Tahoma"}},
      {u"8 1", false, {8, 1, true, false, false, u"Tahoma"}},
      {u"x", false, {12, 1, false, false, false, u"Tahoma"}},
      {u"", false, {12, 1, false, false, false, u"Tahoma"}},
      {u"99999999999 0 0 0 F", true, {INT32_MAX, 1, false, false, false, u"F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // Each case starts from the defaults, because a failed parse keeps what it has read so far: "8
    // 1" returns false yet leaves size 8 and bold set, with the face still Tahoma. A flag of -1
    // counts as true, and a size too large for int32_t becomes INT32_MAX. Spaces before the face
    // are skipped, those after it are kept.
    FontDescription font_description;
    EXPECT_EQ(parse_font_description(font_description, c.text), c.ok);
    EXPECT_EQ(font_description, c.want);
  }
}

TEST_F(FontTest, FaceNamesAreCutAndCreationIsLogged) {
  test::LogCapture capture;
  FontDescription font_description;
  font_description.face = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
  font_description.bold = true;
  font_description.italic = true;
  FontRef f = make_font(font_description);
  ASSERT_EQ(RecordingRasterizer::requests.size(), 1u);
  // The request gets the first 31 characters, while the log line checked below has all 40.
  EXPECT_EQ(RecordingRasterizer::requests[0].family, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  EXPECT_TRUE(RecordingRasterizer::requests[0].bold);
  EXPECT_TRUE(RecordingRasterizer::requests[0].italic);
  const std::u16string text = capture.text();
  // With position 0, rfind matches only at the very start, so this also shows that nothing was
  // logged before the line.
  EXPECT_EQ(text.rfind(u"Creating font: {" + font_description.face + u"} elapsed=0.0", 0), 0u)
      << std::string(text.begin(), text.end());
  EXPECT_EQ(text.back(), u'\n');
}

TEST_F(FontTest, FailedFontLogsAndFallsBackToTheDefault) {
  test::LogCapture capture;
  FontDescription font_description;
  font_description.face = u"Missing";
  FontRef f = make_font(font_description);
  EXPECT_FALSE(f->has_font());
  EXPECT_EQ(f->height(), 16);  // the default font's metrics
  EXPECT_NE(f->raster(), nullptr);
  const std::u16string text = capture.text();
  // The error is logged during creation, so it comes before the line with the elapsed time, which
  // is written for a failed font as well.
  EXPECT_EQ(text.rfind(u"ERROR: FontRep::FontRep() Failed to create font\nCreating font: {Missing} elapsed=", 0), 0u);
}

TEST_F(FontTest, EmptyFontMakesNothing) {
  test::LogCapture capture;
  const FontRef& empty = empty_font();
  EXPECT_EQ(empty->font_description().face, u"Empty");
  EXPECT_EQ(empty->font_description().size, 0);
  EXPECT_FALSE(empty->has_font());
  EXPECT_EQ(empty->height(), 0);
  EXPECT_EQ(empty->descent(), 0);
  EXPECT_EQ(capture.text(), u"");
  // Measured in the default font, with the empty font's height.
  EXPECT_EQ(measure_text(empty, u"ab", -1, nullptr), Point(16, 0));
}

TEST_F(FontTest, MeasureGivesCumulativeExtentsWithKerning) {
  FontRef f = font(12);  // 16 pixels: advance 8, "AV" kerns by -1
  std::vector<int32_t> extents;
  EXPECT_EQ(measure_text(f, u"AVA", -1, &extents), Point(23, 16));
  // Extents are running totals: A ends at 8, V adds 8 - 1 and ends at 15, and the last A adds a
  // full 8 to reach 23, because the pair "VA" is not kerned.
  EXPECT_EQ(extents, (std::vector<int32_t>{8, 15, 23}));
  // There is one extent for each UTF-16 unit, so the surrogate pair fills two entries: the first
  // includes its advance and the second repeats 16. Passing 5 instead of -1 does not shorten the
  // result.
  EXPECT_EQ(measure_text(f, u"a\U0001F600b", 5, &extents), Point(24, 16));
  EXPECT_EQ(extents, (std::vector<int32_t>{8, 16, 16, 24}));
  EXPECT_EQ(measure_text(f, u"a\nb", -1, &extents), Point(16, 16));  // controls take no room
  // Old values put in on purpose: empty text leaves the vector as it was, so a caller must not
  // take its contents as belonging to that text.
  extents = {1, 2};
  EXPECT_EQ(measure_text(f, u"", -1, &extents), Point(0, 16));
  EXPECT_EQ(extents, (std::vector<int32_t>{1, 2}));
}

// A TextLine is a start and a length, and the extents are running totals, so a line's width is a
// difference of two of them. For "aa bb" in 12, "aa" takes 10 and the space would make 15, so the
// break falls there and the space belongs to neither line. A word that is too long is cut, with at
// least one character on a line even in a width of 1. An extra of 8 leaves too little room for
// "aa" (8 + 10 > 12), so the first line is empty.
TEST(BreakLines, FollowsWordsNewlinesAndCuts) {
  struct Case {
    const char* name;
    std::u16string text;
    int32_t width;
    std::vector<int32_t> extents;
    int32_t extra;
    std::vector<TextLine> want;
  } cases[] = {
      {"two words", u"aa bb", 12, {5, 10, 15, 20, 25}, 0, {{0, 2}, {3, 2}}},
      {"long word", u"abcdefghij", 35, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0,
       {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
      {"newline narrow", u"a\nb", 1, {5, 5, 10}, 0, {{0, 1}, {2, 1}}},
      {"newline wide", u"a\nb", 100, {5, 5, 10}, 0, {{0, 1}, {2, 1}}},
      {"fits", u"aa bb", 100, {5, 10, 15, 20, 25}, 0, {{0, 5}}},
      {"zero-width space", u"aa\u200Bbb", 12, {5, 10, 10, 15, 20}, 0, {{0, 2}, {3, 2}}},
      {"first line extra", u"aa bb", 12, {5, 10, 15, 20, 25}, 8, {{0, 0}, {0, 2}, {3, 2}}},
      {"trailing newline", u"ab\n", 100, {5, 10, 10}, 0, {{0, 2}, {3, 0}}},
      {"empty", u"", 10, {}, 0, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(break_lines(c.text, c.width, c.extents, c.extra), c.want);
  }
}

}  // namespace
}  // namespace teldora
