// Tables, clip, multi-node, progress and colour.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/pixel.h"
#include "gfx/render_surface.h"
#include "skin/vocabulary.h"
#include "ui/button_element.h"
#include "ui/clip_element.h"
#include "ui/color_element.h"
#include "ui/multi_node_element.h"
#include "ui/progress_element.h"
#include "ui/table_element.h"
#include "widget_support.h"

namespace teldora {
namespace {

using test::FixedElement;

struct Child {
  MeasurePair measure;
  int32_t ratio = 0;
  Point border{0, 0};  // border_min.x, border_max.x
};

// A table of fixed children, laid out at width × 20.
struct TableCase {
  std::unique_ptr<TableElement> table = std::make_unique<TableElement>(Axis::X);
  std::vector<FixedElement*> cells;

  explicit TableCase(const std::vector<Child>& children) {
    const LoadedSkin& skin = test::widget_skin();
    for (const Child& c : children) {
      auto cell = std::make_unique<FixedElement>(c.measure, MeasurePair{10, 10});
      cell->set_border_min({c.border.x, 0});
      cell->set_border_max({c.border.y, 0});
      cells.push_back(cell.get());
      table->add_child(std::move(cell), table->child_count(), skin, SkinNode(), u"node");
      table->set_ratio(table->child_count() - 1, c.ratio);
    }
  }
  void lay_out(int32_t width) {
    table->set_horizontal(0, width);
    table->set_vertical(0, 20);
  }
  std::vector<int32_t> widths() const {
    std::vector<int32_t> out;
    for (auto* c : cells) out.push_back(c->w());
    return out;
  }
  std::vector<int32_t> xs() const {
    std::vector<int32_t> out;
    for (auto* c : cells) out.push_back(c->x());
    return out;
  }
};

TEST(TableTest, DistributesByMinimumNaturalAndWeight) {
  const std::vector<Child> three = {{{50, 50}}, {{50, 20}, 1}, {{50, 50}}};
  struct Case {
    int32_t width;
    std::vector<Child> children;
    std::vector<int32_t> widths;
    std::vector<int32_t> xs;
  } cases[] = {
      // The extra 50 goes to the one weighted child.
      {200, three, {50, 100, 50}, {0, 50, 150}},
      // Minimums fill the table exactly: proportional to the minimums.
      {120, three, {50, 20, 50}, {0, 50, 70}},
      // The flexible child takes the 20 above the minimums.
      {140, three, {50, 40, 50}, {0, 50, 90}},
      // Squeezed below the minimums: in proportion, remainders later.
      {60, three, {25, 10, 25}, {0, 25, 35}},
      // No room at all.
      {0, three, {0, 0, 0}, {0, 0, 0}},
      // Two short children share 15 (7, 8): the remainder goes to the later.
      {115, {{{50, 40}}, {{50, 40}}, {{20, 20}}}, {47, 48, 20}, {0, 47, 95}},
      // A child that reaches its natural length gives its surplus back to
      // the next round: 32 shared by three, the first can take only 2.
      {132, {{{42, 40}}, {{80, 40}}, {{80, 20}}}, {42, 55, 35}, {0, 42, 97}},
      // Borders take room before anything is shared; the cell keeps them.
      {200, {{{50, 50}, 0, {5, 5}}, {{50, 50}, 1}}, {50, 140}, {5, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TableCase t(c.children);
    t.lay_out(c.width);
    EXPECT_EQ(t.widths(), c.widths);
    EXPECT_EQ(t.xs(), c.xs);
  }
}

TEST(TableTest, WeightsAboveOneHandOutExactlyTheExtra) {
  // Extra 100 over weights 1 and 2: 33 and 67 (not 50 and 100).
  TableCase t({{{50, 50}}, {{0, 0}, 1}, {{0, 0}, 2}});
  t.lay_out(150);
  EXPECT_EQ(t.widths(), (std::vector<int32_t>{50, 33, 67}));
  EXPECT_EQ(t.cells[2]->x() + t.cells[2]->w(), 150);

  // The weights read from the skin: 1 and 2 over an extra of 60.
  TableElement skinned(Axis::X);
  ASSERT_TRUE(skinned.load_from_named_node(test::widget_skin(), u"Weighted"));
  EXPECT_EQ(skinned.ratios(), (std::vector<int32_t>{0, 1, 2}));
  skinned.set_horizontal(0, 160);
  skinned.set_vertical(0, 10);
  EXPECT_EQ(skinned.child(0)->w(), 50);
  EXPECT_EQ(skinned.child(1)->w(), 30 + 20);
  EXPECT_EQ(skinned.child(2)->w(), 20 + 40);
  EXPECT_EQ(skinned.child(2)->x() + skinned.child(2)->w(), 160);
}

TEST(TableTest, MeasureCountsShownChildrenAndHiddenOnesGiveRoomBack) {
  TableCase t({{{50, 50}}, {{50, 20}, 1}, {{30, 30}, 0, {2, 3}}});
  EXPECT_EQ(t.table->natural_x(), (MeasurePair{135, 105}));
  t.lay_out(200);
  EXPECT_EQ(t.widths(), (std::vector<int32_t>{50, 115, 30}));

  t.cells[0]->set_visible(false);
  EXPECT_TRUE(t.table->layout_pending());
  EXPECT_EQ(t.table->natural_x(), (MeasurePair{85, 55}));
  t.lay_out(200);
  EXPECT_EQ(t.cells[1]->x(), 0);
  EXPECT_EQ(t.cells[1]->w(), 165);
  EXPECT_EQ(t.cells[0]->w(), 50);  // the hidden child keeps its old place

  t.cells[0]->set_visible(true);
  t.lay_out(200);
  EXPECT_EQ(t.widths(), (std::vector<int32_t>{50, 115, 30}));

  // Removing a child drops its weight with it.
  delete t.cells[1];
  t.cells.erase(t.cells.begin() + 1);
  EXPECT_EQ(t.table->ratios(), (std::vector<int32_t>{0, 0}));
}

TEST(TableTest, VerticalTableSharesHeight) {
  TableElement table(Axis::Y);
  const LoadedSkin& skin = test::widget_skin();
  auto a = std::make_unique<FixedElement>(MeasurePair{10, 10}, MeasurePair{20, 20});
  auto b = std::make_unique<FixedElement>(MeasurePair{30, 30}, MeasurePair{20, 5});
  Element* pa = a.get();
  Element* pb = b.get();
  table.add_child(std::move(a), 0, skin, SkinNode(), u"node");
  table.add_child(std::move(b), 1, skin, SkinNode(), u"node");
  table.set_ratio(1, 1);
  EXPECT_EQ(table.natural_y(), (MeasurePair{40, 25}));
  EXPECT_EQ(table.natural_x(), (MeasurePair{30, 30}));  // across: like a plain element
  table.set_horizontal(0, 30);
  table.set_vertical(100, 50);
  EXPECT_EQ(pa->y(), 100);
  EXPECT_EQ(pa->h(), 20);
  EXPECT_EQ(pb->y(), 120);
  EXPECT_EQ(pb->h(), 30);
  EXPECT_EQ(pb->w(), 30);
}

TEST(MultiNodeTest, ThreeButtonFramesCycleOnClicks) {
  MultiNodeElement node;
  ASSERT_TRUE(node.load_from_named_node(test::widget_skin(), u"Cycle"));
  node.set_horizontal(0, 100);
  node.set_vertical(0, 40);
  ASSERT_EQ(node.frame_count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_NE(node.frame_button(i), nullptr);
    EXPECT_EQ(node.frame_button(i)->caption(), u"Go");
  }
  auto shown = [&] {
    std::vector<bool> out;
    for (size_t i = 0; i < 3; ++i) out.push_back(node.child(i)->visible());
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  const int32_t expected[] = {1, 2, 0, 1};
  for (int32_t next : expected) {
    SCOPED_TRACE(next);
    ASSERT_TRUE(node.on_pen({50, 20, 0, 0, true, false}));
    ASSERT_TRUE(node.on_pen({50, 20, 0, 0, false, false}));
    EXPECT_EQ(node.current(), next);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(node.child(size_t(i))->visible(), i == next);
  }
  // A click of a frame that is not shown counts for nothing.
  node.on_click(*node.frame_button(0), {});
  EXPECT_EQ(node.current(), 1);
}

class RecordingRole : public MultiNodeRole {
 public:
  void on_frame_changed(MultiNodeElement& multinode, bool by_user) override {
    changes.push_back({multinode.current(), by_user});
  }
  void on_drag(Element&, ButtonDrag& drag) override { drags.push_back(drag); }
  std::vector<std::pair<int32_t, bool>> changes;
  std::vector<ButtonDrag> drags;
};

TEST(MultiNodeTest, HandlerHearsFrameChangesAndPresses) {
  MultiNodeElement node;
  ASSERT_TRUE(node.load_from_named_node(test::widget_skin(), u"Cycle"));
  RecordingRole role;
  node.set_handler(&role);
  node.set_horizontal(0, 100);
  node.set_vertical(0, 40);
  node.on_pen({50, 20, 0, 0, true, false});
  node.on_pen({50, 20, 0, 0, false, false});
  // The role's default click advances by the user.
  ASSERT_EQ(role.changes.size(), 1u);
  EXPECT_EQ(role.changes[0], std::make_pair(1, true));
  EXPECT_EQ(role.drags.size(), 2u);  // pressed, released
  node.next(false);
  ASSERT_EQ(role.changes.size(), 2u);
  EXPECT_EQ(role.changes[1], std::make_pair(2, false));
  node.select(2, true);  // the current frame: nothing
  node.select(7, true);  // no such frame: nothing
  EXPECT_EQ(role.changes.size(), 2u);
}

TEST(MultiNodeTest, MovieKeepsEachFramesDelay) {
  MultiNodeElement node;
  ASSERT_TRUE(node.load_from_named_node(test::widget_skin(), u"Movie"));
  EXPECT_TRUE(node.movie());
  EXPECT_DOUBLE_EQ(node.default_delay(), 0.5);
  EXPECT_DOUBLE_EQ(node.frame_delay(0), -1.0);
  EXPECT_DOUBLE_EQ(node.frame_delay(1), 2.0);
  // Ticks of 0.25 s: frame 0 for 0.5 s, frame 1 for 2 s, frame 2 for 0.5 s.
  std::vector<int32_t> frames;
  for (int i = 0; i < 14; ++i) {
    node.tick(0.25);
    frames.push_back(node.current());
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 0, 0, 1}));
  EXPECT_TRUE(node.child(1)->visible());
  EXPECT_FALSE(node.child(0)->visible());

  // Hidden, the movie stops and keeps its time on the frame.
  const int32_t before = node.current();
  node.tick(0.25);
  const double elapsed_now = node.elapsed();
  node.set_visible(false);
  for (int i = 0; i < 30; ++i) node.tick(0.25);
  EXPECT_EQ(node.current(), before);
  EXPECT_DOUBLE_EQ(node.elapsed(), elapsed_now);
  node.set_visible(true);
  for (int i = 0; i < 7; ++i) node.tick(0.25);
  EXPECT_EQ(node.current(), 2);
}

TEST(MultiNodeTest, DelayTextsAndRemovedFrames) {
  struct Case {
    const char16_t* text;
    double fallback;
    double value;
  } cases[] = {
      {u"", 1.0, 1.0},    {u"", -1.0, -1.0},     {u"  2.5", 1.0, 2.5}, {u"-1e1x", 1.0, -10.0},
      {u"abc", 1.0, 0.0}, {u"+.25", 1.0, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value);
    EXPECT_DOUBLE_EQ(parse_delay(c.text, c.fallback), c.value);
  }

  MultiNodeElement node;
  ASSERT_TRUE(node.load_from_named_node(test::widget_skin(), u"Movie"));
  node.select(2, false);
  delete node.child(2);
  EXPECT_EQ(node.frame_count(), 2u);
  EXPECT_EQ(node.current(), 0);
  EXPECT_TRUE(node.child(0)->visible());
  EXPECT_FALSE(node.child(1)->visible());
  delete node.child(0);
  delete node.child(0);
  EXPECT_EQ(node.frame_count(), 0u);
  node.next(true);  // nothing to show
  node.tick(5.0);
  EXPECT_EQ(node.current(), 0);
}

TEST(ProgressTest, LineFollowsFraction) {
  ProgressElement bar;
  ASSERT_TRUE(bar.load_from_named_node(test::widget_skin(), u"Bar"));
  ASSERT_NE(bar.line(), nullptr);
  auto lay_out = [&] {
    bar.set_horizontal(10, 100);
    bar.set_vertical(0, 8);
  };
  lay_out();
  EXPECT_EQ(bar.line()->w(), 0);
  bar.set_fraction(0.25);
  lay_out();
  EXPECT_EQ(bar.line()->x(), 10);
  EXPECT_EQ(bar.line()->w(), 25);
  EXPECT_EQ(bar.line()->h(), 8);  // BOTH_SIDE across: fills the height
  EXPECT_EQ(bar.child(0)->w(), 100);
  bar.set_fraction(0.009);  // below one pixel
  lay_out();
  EXPECT_EQ(bar.line()->w(), 0);
  bar.set_fraction(3.0);  // kept within the bar
  lay_out();
  EXPECT_EQ(bar.line()->w(), 100);
}

TEST(ColorAndClipTest, FillsClippedToTheClip) {
  RenderSurface surface({8, 4});
  ColorElement black;
  ASSERT_TRUE(black.load_from_named_node(test::widget_skin(), u"Black"));
  EXPECT_EQ(black.color(), (Rgba{0, 0, 0, 255}));

  ClipElement clip;
  auto fill = std::make_unique<ColorElement>();
  fill->set_color(Rgba{255, 255, 255, 7});
  fill->set_anchor_x(Anchor::MinSideNoSize);
  fill->set_design_size({6, 4});
  ColorElement* white = fill.get();
  clip.add_child(std::move(fill), 0, test::widget_skin(), SkinNode(), u"color");
  // The clip is 3 wide at x 1; its child is 6 wide.
  clip.set_horizontal(1, 3);
  clip.set_vertical(0, 4);
  EXPECT_EQ(white->w(), 6);

  black.set_horizontal(0, 8);
  black.set_vertical(0, 4);
  black.draw_element(surface, {0, 0});
  clip.draw_element(surface, {1, 0});
  const uint16_t* row = surface.target()->row(1);
  const uint16_t expected[8] = {0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(row[i], expected[i]) << i;
  EXPECT_EQ(surface.clip_max(), Point(8, 4));  // the clip is restored

  white->set_color(Rgba{0x12, 0x34, 0x56, 0});
  white->draw_element(surface, {0, 0});
  EXPECT_EQ(surface.target()->row(0)[0], rgb565(0x12, 0x34, 0x56));
}

}  // namespace
}  // namespace teldora
