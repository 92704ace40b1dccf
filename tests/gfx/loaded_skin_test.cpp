/*
 * Loads small skin files and checks what can be read back from them, what is logged on the way and
 * who is told of a reload. A load takes a path and a screen density; nodes are then found by name,
 * and typed readers return either the stored value or the caller's default. The log is part of the
 * expected behaviour, since its numbered steps show how far a load got. Other tests load a second
 * time on the same object, where a failure must change nothing and a success must replace the
 * nodes and pictures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "gfx/font_engine.h"
#include "gfx/loaded_skin.h"
#include "gfx/skin_listener.h"
#include "tests/support/log_capture.h"
#include "platform/utf.h"

namespace teldora {
namespace {

// Must stay above the two paths built from it, because constants in one file are initialised in
// the order they are written.
const std::u16string kSkins = from_utf8(GFX_TEST_SKINS);
const std::u16string kSkinA = kSkins + u"/props_a.skin";
const std::u16string kSkinB = kSkins + u"/props_b.skin";

// Logged at the start of each load, even when the file is missing. The sizes describe the stored
// records, and four in a row take exactly four times one (4 * 2 = 8 for Node, 4 * 8 = 32 for
// IntegerNode), so a change in a record's layout shows up here.
const std::u16string kRecordSizes =
    u"sizeof(Node*4)=8\nsizeof(IntegerNode*4)=32\nsizeof(PointNode*4)=32\nsizeof(Node)=2\n"
    u"sizeof(IntegerNode)=8\nIntegerNode::Size=8\nsizeof(PointNode)=8\nPointNode::Size=8\n"
    u"sizeof(ColorNode)=8\nColorNode::Size=8\nsizeof(StringNode)=4\nStringNode::Size=4\n"
    u"sizeof(PictureNode)=20\nPictureNode::Size=20\n";

bool contains(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}

class LoadedSkinTest : public testing::Test {
 protected:
  // Loading a skin creates its fonts, so a rasterizer has to be in place first; the headless one
  // keeps the results independent of installed fonts.
  void SetUp() override { set_font_rasterizer(make_headless_rasterizer()); }
};

TEST_F(LoadedSkinTest, ReadersReturnStoredValuesAndDefaults) {
  LoadedSkin skin;
  test::LogCapture capture;
  ASSERT_TRUE(skin.load_skin(kSkinA, 96));
  EXPECT_EQ(skin.path(), kSkinA);
  const std::u16string log = capture.text();
  EXPECT_EQ(log.rfind(u"Properties::load_skin 1\n" + kRecordSizes, 0), 0u);
  EXPECT_TRUE(contains(log, u"load_565 " + kSkins + u"\\pics/missing is not 16bit bitmap\n"));
  EXPECT_TRUE(contains(log, u"PropertiesImpl::PropertiesImpl picture load time="));
  EXPECT_TRUE(contains(log, u" {pics/dot}\n"));
  EXPECT_TRUE(contains(log, u"PropertiesImpl::PropertiesImpl fonts create time="));
  EXPECT_TRUE(contains(log, u"Properties::load_skin 2\nProperties::load_skin 3\n"));

  SkinNode main = skin.find_node(u"Main");
  ASSERT_TRUE(main);
  // Node names are matched with their case.
  EXPECT_FALSE(skin.find_node(u"main"));
  EXPECT_EQ(skin.get_int(main, u"count", -1), 7);
  EXPECT_EQ(skin.get_int(main, u"size", -1), -1);  // a point, not an integer
  EXPECT_EQ(skin.get_point(main, u"size", {}), Point(10, 4));
  EXPECT_EQ(skin.get_point(main, u"negative", {}), Point(-3, 5));
  EXPECT_EQ(skin.get_color(main, u"key", {}), (Rgba{255, 0, 255, 255}));
  EXPECT_EQ(skin.get_color(main, u"none", Rgba{0, 0, 0, 0}), (Rgba{0, 0, 0, 0}));
  const std::u16string fallback = u"fallback";
  EXPECT_EQ(skin.get_string(main, u"title", fallback), u"Hello");
  // The addresses are compared because the reader returns a reference to the caller's own default,
  // not a copy. The default must therefore live as long as the result is used.
  EXPECT_EQ(&skin.get_string(main, u"none", fallback), &fallback);

  const FontRef& bold = skin.get_font(main, u"bold", empty_font());
  EXPECT_EQ(bold->font_description(), (FontDescription{10, 1, true, false, false, u"Tahoma Bold"}));
  EXPECT_EQ(skin.get_font(main, u"plain", empty_font())->font_description(),
            (FontDescription{14, 1, false, false, false, u"Tahoma"}));
  EXPECT_EQ(skin.get_font(main, u"none", empty_font()), empty_font());

  PictureRef frame = skin.get_picture(main, u"frame", PictureRef());
  EXPECT_EQ(frame.picture->name(), kSkins + u"\\pics/dot");
  EXPECT_EQ(frame.picture->size(), Point(3, 2));
  EXPECT_EQ(frame.p1, Point(1, 0));
  EXPECT_EQ(frame.p3, Point(3, 2));
  // The shift is the scale as a power of two, so 0 goes with the factor 1 that 96 dots per inch
  // gives.
  EXPECT_EQ(frame.shift, 0);
  EXPECT_TRUE(frame.flag);
  // A missing picture file: the placeholder, and the skin still loads.
  PictureRef absent = skin.get_picture(main, u"absent", PictureRef());
  EXPECT_EQ(absent.picture, placeholder_picture());
  EXPECT_FALSE(absent.flag);
}

TEST_F(LoadedSkinTest, DotsPerInchChooseTheScale) {
  struct Case {
    int dpi, factor;
  } cases[] = {{96, 1}, {191, 1}, {192, 2}, {383, 2}, {384, 4}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    LoadedSkin skin;
    ASSERT_TRUE(skin.load_skin(kSkinA, c.dpi));
    SkinNode main = skin.find_node(u"Main");
    EXPECT_EQ(skin.get_point(main, u"size", {}), Point(10 * c.factor, 4 * c.factor));
    // Only stored values are scaled. At 192 the stored 10 x 4 becomes 20 x 8, while a default
    // comes back as the caller gave it, and so do the points of a default picture below. Plain
    // integers such as count are not scaled either.
    EXPECT_EQ(skin.get_point(main, u"none", {5, 5}), Point(5, 5));
    EXPECT_EQ(skin.get_int(main, u"count", 0), 7);
    PictureRef frame = skin.get_picture(main, u"frame", PictureRef());
    EXPECT_EQ(frame.p2, Point(2 * c.factor, 2 * c.factor));
    // Factor 4 is kept as shift 2, since 1 << 2 is 4.
    EXPECT_EQ(1 << frame.shift, c.factor);
    EXPECT_EQ(skin.get_font(main, u"bold", empty_font())->font_description().scale, c.factor);
    PictureRef fallback;
    fallback.p3 = {7, 7};
    EXPECT_EQ(skin.get_picture(main, u"none", fallback).p3, Point(7, 7));
  }
}

TEST_F(LoadedSkinTest, FailedLoadsLeaveTheSkinInUse) {
  LoadedSkin skin;
  ASSERT_TRUE(skin.load_skin(kSkinA, 96));
  const FontRef font = skin.get_font(skin.find_node(u"Main"), u"bold", empty_font());

  // A missing file, a file that is no skin, and a picture of 0 x 0.
  File(kSkins + u"/not_a_skin.skin", File::WriteNew).write("hello, this is not a skin", 25);
  {
    // Just the 54 bytes of headers, with the pixel offset and 16 bits per pixel filled in. Width
    // and height stay 0, which makes the load fail, unlike a missing picture file, for which the
    // placeholder is used.
    std::vector<uint8_t> zero(54, 0);
    zero[10] = 54;
    zero[28] = 16;
    File(kSkins + u"/pics/zero.bmp", File::WriteNew).write(zero.data(), uint32_t(zero.size()));
  }
  struct Case {
    std::u16string path;
    std::u16string last_lines;
  } cases[] = {
      {kSkins + u"/missing.skin", u"Properties::load_skin 2\n"},
      {kSkins + u"/not_a_skin.skin", u"Properties::load_skin 2\n"},
      {kSkins + u"/props_zero.skin",
       u"PropertiesImpl::PropertiesImpl picture failed to load {pics/zero}\nProperties::load_skin 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    // A new capture for each case, so that the start and end of the log belong to this load alone.
    test::LogCapture capture;
    EXPECT_FALSE(skin.load_skin(c.path, 96));
    const std::u16string log = capture.text();
    EXPECT_EQ(log.rfind(u"Properties::load_skin 1\n" + kRecordSizes, 0), 0u);
    // Has to stop the test here: with a shorter log the subtraction below would wrap round and
    // substr would throw.
    ASSERT_GE(log.size(), c.last_lines.size());
    // The log ends at step 2. Step 3 appears only when a load succeeds, as the first test shows.
    EXPECT_EQ(log.substr(log.size() - c.last_lines.size()), c.last_lines);
    EXPECT_EQ(skin.path(), kSkinA);
    SkinNode main = skin.find_node(u"Main");
    ASSERT_TRUE(main);
    EXPECT_EQ(skin.get_int(main, u"count", 0), 7);
    // This compares with the font taken before the failed loads, so the old fonts must still be in
    // use and not have been made again.
    EXPECT_EQ(skin.get_font(main, u"bold", empty_font()), font);
  }
}

TEST_F(LoadedSkinTest, SecondLoadReplacesTheFirst) {
  LoadedSkin skin;
  ASSERT_TRUE(skin.load_skin(kSkinA, 96));
  const FontRef kept = skin.get_font(skin.find_node(u"Main"), u"bold", empty_font());
  // The language texts belong to the LoadedSkin object and not to the loaded file, so they must
  // still be there after the second load.
  skin.language().parse(u"hello=Hallo");
  ASSERT_TRUE(skin.load_skin(kSkinB, 96));
  EXPECT_EQ(skin.path(), kSkinB);
  EXPECT_FALSE(skin.find_node(u"Main"));
  SkinNode second = skin.find_node(u"Second");
  ASSERT_TRUE(second);
  EXPECT_EQ(skin.get_string(second, u"title", u""), u"World");
  // The pictures of the first skin are dropped and not added to those of the second, which has
  // none.
  EXPECT_TRUE(skin.pictures().empty());
  EXPECT_EQ(kept->font_description().size, 10);  // an element's copy outlives the skin
  EXPECT_EQ(skin.language().value(u"hello"), u"Hallo");
}

// Writes its id to a list shared by several listeners, so that the list shows both who was told
// and in which order. It can also remove another listener in the middle of a reload; remove_next
// is not owned, and null means that nothing is removed.
class Recorder final : public SkinListener {
 public:
  Recorder(std::vector<int>& calls, int id) : m_calls(calls), m_id(id) {}
  void reload_skin(LoadedSkin& properties) override {
    m_calls.push_back(m_id);
    if (remove_next) properties.remove_listener(remove_next);
  }
  SkinListener* remove_next = nullptr;

 private:
  std::vector<int>& m_calls;
  int m_id;
};

TEST_F(LoadedSkinTest, ReloadTellsListenersInOrder) {
  LoadedSkin skin;
  {
    test::LogCapture capture;
    // Works with no skin loaded and no listeners, and still writes its one line with the time.
    skin.send_reload_skin();
    const std::u16string log = capture.text();
    EXPECT_EQ(log.rfind(u"PropertiesImpl::send_reload_skin the rest time=", 0), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), u'\n'), 1);
  }
  std::vector<int> calls;
  Recorder a(calls, 1), b(calls, 2), c(calls, 3);
  skin.add_listener(&a);
  skin.add_listener(&b);
  skin.add_listener(&c);
  skin.send_reload_skin();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  // A listener that removes a later one while rebuilding: that one is not
  // told.
  calls.clear();
  // The removal happens while send_reload_skin is going through its listeners, so that loop must
  // cope with a list that changes under it. Here 1 removes 3 before its turn, which leaves 1 and
  // 2.
  a.remove_next = &c;
  skin.send_reload_skin();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  skin.remove_listener(&a);
  calls.clear();
  skin.send_reload_skin();
  // Listener 3 stays removed from the earlier reload and 1 has just been taken out, so only 2 is
  // left.
  EXPECT_EQ(calls, (std::vector<int>{2}));
}

}  // namespace
}  // namespace teldora
