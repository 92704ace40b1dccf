#include <gtest/gtest.h>

#include "ui/anchor.h"
#include "ui/element_observer.h"
#include "ui_test_util.h"

namespace teldora {
namespace {

using test::Probe;
using test::add;

// The worked example: a child with borders 10 and 20 and a natural width of
// 100 in parents 240, 241 and 100 wide.
TEST(AnchorTest, WorkedExample) {
  using A = Anchor;
  struct Case {
    Anchor mode;
    int32_t parent;
    int32_t width;
    int32_t x;
    int32_t need;
  };
  const Case cases[] = {
      {A::MinSide, 240, 100, 10, 130},
      {A::BothSide, 240, 210, 10, 130},
      {A::MaxSide, 240, 100, 120, 130},
      {A::Ratio, 240, 100, 10, 130},
      {A::Center, 240, 100, 65, 130},
      {A::MinSideNoSize, 240, 100, 10, 0},
      {A::MaxSideNoSize, 240, 100, 120, 0},
      {A::BothSideNoSize, 240, 210, 10, 0},
      {A::Center, 241, 100, 65, 130},
      {A::MinSide, 100, 90, 10, 130},
      {A::MaxSide, 100, 80, 0, 130},
      {A::Center, 100, 70, 10, 130},
      {A::Ratio, 100, 70, 10, 130},
      {A::MinSideNoSize, 100, 100, 10, 0},
      {A::MaxSideNoSize, 100, 100, 0, 0},
      {A::BothSide, 100, 70, 10, 130},
      {A::BothSideNoSize, 100, 70, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " parent "
                                    << c.parent);
    const int32_t size = anchor_size(c.mode, 10, 100, 20, c.parent);
    EXPECT_EQ(size, c.width);
    EXPECT_EQ(anchor_pos(c.mode, 10, size, 20, c.parent), c.x);
    EXPECT_EQ(anchor_need(c.mode, 10, 100, 20), c.need);

    // The same through the element defaults, with the parent measured
    // from the child.
    Element parent;
    auto* child = add(parent, std::make_unique<Probe>(Point{100, 0}));
    child->set_anchor_x(c.mode);
    child->set_border_min({10, 0});
    child->set_border_max({20, 0});
    parent.set_horizontal(0, c.parent);
    EXPECT_EQ(child->w(), c.width);
    EXPECT_EQ(child->x(), c.x);
    EXPECT_EQ(parent.natural_x().natural, c.need);
  }
}

TEST(AnchorTest, EdgeSizesAndPositions) {
  // Nothing to measure: MIN_SIDE gives 0.
  EXPECT_EQ(anchor_size(Anchor::MinSide, 0, 0, 0, 50), 0);
  // BOTH_SIDE borders beyond the parent: 0, not negative.
  EXPECT_EQ(anchor_size(Anchor::BothSide, 30, 0, 30, 50), 0);
  // CENTER with an odd free pixel puts it after the child.
  EXPECT_EQ(anchor_pos(Anchor::Center, 0, 10, 0, 21), 5);
  // MAX_SIDE wider than its room: offset 0, width cut at parent − max.
  EXPECT_EQ(anchor_size(Anchor::MaxSide, 0, 90, 20, 100), 80);
  EXPECT_EQ(anchor_pos(Anchor::MaxSide, 0, 80, 20, 100), 0);
  // An element that was given no mode stretches (BOTH_SIDE).
  const Element plain;
  EXPECT_EQ(plain.anchor_x(), Anchor::BothSide);
  EXPECT_EQ(plain.anchor_y(), Anchor::BothSide);
}

TEST(MeasureTest, CachedUntilInvalidated) {
  Element root;
  auto* child = add(root, std::make_unique<Probe>(Point{30, 20}));
  EXPECT_EQ(root.natural_x().natural, 30);
  EXPECT_EQ(root.natural_x().natural, 30);
  EXPECT_EQ(child->measures_x, 1);
  test::layout(root, {100, 100});
  EXPECT_EQ(child->measures_x, 1);

  // A change deep in the tree drops the measures on the chain up.
  auto* grandchild = add(*child, std::make_unique<Probe>(Point{50, 0}));
  EXPECT_EQ(root.cached_measure_x().natural, -1);
  EXPECT_EQ(root.natural_x().natural, 50);
  EXPECT_EQ(child->measures_x, 2);
  EXPECT_EQ(grandchild->measures_x, 1);

  // Deleting a child detaches it and invalidates as well.
  delete grandchild;
  EXPECT_EQ(child->child_count(), 0u);
  EXPECT_EQ(root.natural_x().natural, 30);
}

TEST(MeasureTest, MinimumCarriesBordersAndHiddenChildrenCount) {
  Element root;
  auto* child = add(root, std::make_unique<Probe>(Point{40, 0}));
  child->set_border_min({3, 0});
  child->set_border_max({4, 0});
  child->set_visible(false);
  const MeasurePair pair = root.natural_x();
  EXPECT_EQ(pair.natural, 47);
  EXPECT_EQ(pair.minimum, 47);

  // A NO_SIZE overlay larger than the parent keeps its size and adds nothing.
  Element overlay_parent;
  auto* overlay = add(overlay_parent, std::make_unique<Probe>(Point{300, 0}));
  overlay->set_anchor_x(Anchor::MinSideNoSize);
  overlay_parent.set_horizontal(0, 100);
  EXPECT_EQ(overlay_parent.natural_x().natural, 0);
  EXPECT_EQ(overlay->w(), 300);
}

class CountingObserver : public ElementObserver {
 public:
  void horizontal_changed(Element&) override { ++horizontal; }
  void vertical_changed(Element&) override { ++vertical; }
  int horizontal = 0;
  int vertical = 0;
};

TEST(LayoutTest, UnchangedPlacementReturnsEarly) {
  Element root;
  auto* child = add(root, std::make_unique<Probe>(Point{10, 10}));
  CountingObserver root_observer;
  CountingObserver child_observer;
  root.set_observer(&root_observer);
  child->set_observer(&child_observer);

  test::layout(root, {240, 320});
  EXPECT_FALSE(root.layout_pending());
  EXPECT_FALSE(child->layout_pending());
  EXPECT_EQ(root_observer.horizontal, 1);
  EXPECT_EQ(child_observer.vertical, 1);

  // Drawn, so clean; the same placement again touches nothing.
  RenderSurface target({240, 320});
  root.draw_element(target, {0, 0});
  ASSERT_FALSE(root.dirty());
  root.set_horizontal(0, 240);
  EXPECT_EQ(root_observer.horizontal, 1);
  EXPECT_FALSE(root.dirty());
  EXPECT_FALSE(root.layout_pending());

  // Only the height changes: the horizontal pass stops at the root, the
  // vertical pass places the tree again.
  test::layout(root, {240, 200});
  EXPECT_EQ(root_observer.horizontal, 1);
  EXPECT_EQ(child_observer.horizontal, 1);
  EXPECT_EQ(root_observer.vertical, 2);
  EXPECT_EQ(child_observer.vertical, 2);  // BOTH_SIDE child: its height changed
  EXPECT_EQ(child->h(), 200);
  EXPECT_TRUE(root.dirty());
}

TEST(LayoutTest, PlacementMarksOnlyTheElementDirty) {
  Element root;
  auto* child = add(root, std::make_unique<Probe>());
  test::layout(root, {100, 100});
  RenderSurface target({100, 100});
  root.draw_element(target, {0, 0});
  ASSERT_FALSE(child->dirty());
  child->set_horizontal(5, 50);
  EXPECT_TRUE(child->dirty());
  EXPECT_FALSE(root.dirty());
  // And a horizontal placement drops the vertical measure.
  EXPECT_EQ(child->cached_measure_y().natural, -1);
  EXPECT_TRUE(child->layout_pending());
}

TEST(LayoutTest, PendingChangeRelaysOnlyTheChain) {
  Element root;
  auto* a = add(root, std::make_unique<Probe>(Point{10, 10}));
  auto* b = add(root, std::make_unique<Probe>(Point{10, 10}));
  auto* a1 = add(*a, std::make_unique<Probe>(Point{10, 10}));
  auto* b1 = add(*b, std::make_unique<Probe>(Point{10, 10}));
  CountingObserver observer_b1;
  CountingObserver observer_a1;
  a1->set_observer(&observer_a1);
  b1->set_observer(&observer_b1);
  test::layout(root, {100, 100});
  a1->invalidate_measures_up();
  test::layout(root, {100, 100});
  EXPECT_EQ(observer_a1.horizontal, 2);
  EXPECT_EQ(observer_b1.horizontal, 1);  // b's subtree stopped at b
}

}  // namespace
}  // namespace teldora
